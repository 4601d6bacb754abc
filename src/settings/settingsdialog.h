#pragma once

#include "app/appservices.h"

#include <QDialog>

class AppWindows;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class QWidget;

// The settings dialog: a "General" page with three on/off choices and a "Language" page with
// the language pack list. Its check boxes are the live settings read when a batch ends and when
// the timed update check fires.
class TFrmSettings final : public QDialog {
    Q_OBJECT
public:
    TFrmSettings(AppServices& services, AppWindows& windows, QWidget* parent);

    // The current language pack's text for a key, or the built-in default.
    QString SetLanguageVar(const QString& keyName, const QString& defaultText) const;

    QTabWidget* pages = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsLanguage = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* cbxNotifyOnNewVersion = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QComboBox* cbLang = nullptr;
    QPushButton* btnOK = nullptr;

private:
    AppServices& m_services;
    AppWindows& m_windows;
};
