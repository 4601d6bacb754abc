#pragma once

#include "core/services/appservices.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QSpinBox;
struct CookieSource;

// The settings dialog: a "General" page with the on/off choices, how many videos convert at
// once and whose cookies the resolver uses, and a "Language" page with
// the language pack list. It shows the settings as they are (the language a start chose is
// settled before it is made) and stores every change at once; the program reads the choices
// from the user's settings when it needs them. Choosing a language makes it the current pack
// and says so through languageChanged(); applying it to the windows is the program's business.
class SettingsDialog final : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(AppServices& services, QWidget* parent);

    // A language picked in the list: stores it and makes it the current pack.
    void chooseLanguage(const QString& name);

Q_SIGNALS:
    void languageChanged();

private:
    // Fills the language list and shows every stored choice.
    void restoreSettings();
    void connectChoices();
    // The cookies list: its entries in the current language, the stored choice shown.
    void fillCookieChoices();
    void showCookieSource(const CookieSource& source);
    void chooseCookies(int index);
    // Asks for the cookies.txt file; cancelling keeps the choice as it was.
    void pickCookiesFile();

    AppServices& m_services;
    QCheckBox* m_playSoundBox = nullptr;
    QCheckBox* m_skipConvertedBox = nullptr;
    QCheckBox* m_notifyOnNewVersionBox = nullptr;
    QCheckBox* m_powerOffBox = nullptr;
    QCheckBox* m_updateToolsBox = nullptr;
    QComboBox* m_languageList = nullptr;
    QSpinBox* m_conversionsAtOnceField = nullptr;
    QComboBox* m_cookiesList = nullptr;
    QLabel* m_cookiesFileLabel = nullptr;
    QPointer<QFileDialog> m_cookiesFilePicker;
};
