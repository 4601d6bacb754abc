#include "app/appwindows.h"
#include "core/language/textlookup.h"
#include "core/platform/power.h"
#include "core/settings/settingsstore.h"
#include "core/settings/usersettings.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "version.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quaverly"));
    QApplication::setOrganizationName(QStringLiteral("Orvenna"));
    QApplication::setApplicationVersion(QStringLiteral(QUAVERLY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quaverly"));
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    const auto reportProblem
        = [](const QString& problem) { showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"), problem); };
    const auto settings = SettingsStore::openUserStore(reportProblem);
    UserSettings userSettings(*settings, reportProblem);
    TextLookup texts;
    QNetworkAccessManager network;
    const auto power = createSystemPowerControl();
    AppServices services { *settings, userSettings, texts, AppPaths::forRunningProgram(), *power, network };

    AppWindows windows(services);
    windows.mainWindow()->show();
    return QApplication::exec();
}
