#pragma once

#include "core/services/appservices.h"

#include <QDialog>

class AppWindows;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class QWidget;

// The settings dialog: a "General" page with three on/off choices and a "Language" page with
// the language pack list. Its check boxes are the live settings read when a batch ends and when
// the timed update check fires; every change is stored at once. Created last of the four windows,
// it chooses the language and applies it to all of them.
class TFrmSettings final : public QDialog {
    Q_OBJECT
public:
    TFrmSettings(AppServices& services, AppWindows& windows, QWidget* parent);

    // The current language pack's text for a key, or the built-in default.
    QString text(const QString& keyName, const QString& defaultText) const;

    // Fills the language list, selects the stored pack (or "English") and applies it.
    void InitializeLanguage();
    // The language list's choice: stores it, makes it the current pack and applies it.
    void cbLangChange();
    // Rewrites every text that follows the language in the four windows.
    void SetLanguage();

    // Store a check box's state the moment it changes.
    void CheckBox1Click();
    void CheckBox2Click();
    void cbxNotifyOnNewVersionClick();

    QTabWidget* pages = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsLanguage = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* cbxNotifyOnNewVersion = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QComboBox* cbLang = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void FormCreate();
    void restoreCheckBox(QCheckBox* box);
    void storeCheckBox(const QCheckBox* box);

    AppServices& m_services;
    AppWindows& m_windows;
};
