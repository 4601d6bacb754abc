#include "app/appwindows.h"
#include "core/language/textlookup.h"
#include "core/platform/power.h"
#include "core/platform/terminationrequests.h"
#include "core/settings/settingsstore.h"
#include "core/settings/usersettings.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "version.h"

#include <QApplication>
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
    const auto power = createSystemPowerControl();
    AppServices services { *settings, userSettings, texts, AppPaths::forRunningProgram(), *power };

    AppWindows windows(services);
    // Asked to end by the system (kill, Ctrl+C, logout): end as the close box does, so a run
    // stops its tools and removes what it made before the program goes.
    TerminationRequests termination;
    QObject::connect(&termination, &TerminationRequests::requested, &application, &QApplication::closeAllWindows);
    windows.mainWindow()->show();
    return QApplication::exec();
}
