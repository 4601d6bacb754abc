#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
struct AppServices;

// The panel under the job list: where the files go and what they are. The output folder is
// restored at start (the documents folder's Quaverly folder when none is stored or the stored one
// is gone), typed, picked or opened (also from the desktop notice of a run's end); the audio
// format is picked, and its encoder options asked for. Each change goes to the user's settings.
class OutputPanel final : public QWidget {
    Q_OBJECT
public:
    OutputPanel(AppServices& services, QWidget* parent);

    // The panel's controls in the window's keyboard order.
    QList<QWidget*> keyboardOrder() const;

Q_SIGNALS:
    void encoderOptionsRequested();

private:
    void restoreSettings();
    void connectCommands();
    void chooseFolder();
    void storeChosenFolder(const QString& folder);
    void openFolder();

    AppServices& m_services;
    QLineEdit* m_folderEdit;
    QPushButton* m_chooseFolderButton;
    QPushButton* m_openFolderButton;
    QComboBox* m_formatList;
    QPushButton* m_encoderOptionsButton;
    QPointer<QFileDialog> m_folderPicker;
};
