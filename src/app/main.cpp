/*
 * Sets the program's identity, handles the command line, then builds the shared services as locals
 * of main and hands them to the windows before the event loop starts. --list-languages prints and
 * returns before any settings, network or window is made.
 */
#include "app/appwindows.h"
#include "core/language/languagepacks.h"
#include "core/language/textlookup.h"
#include "core/platform/heapreuse.h"
#include "core/platform/power.h"
#include "core/platform/terminationrequests.h"
#include "core/settings/settingsstore.h"
#include "core/settings/usersettings.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "ui/widgets/systemnotifier.h"
#include "version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QTextStream>

namespace {

// --list-languages: the names of the language packs this copy of the program finds, one a line
// (the names the settings dialog offers), so an installation can be checked without a display.
int listLanguages(const AppPaths& paths)
{
    QTextStream out(stdout);
    for (const QString& name : listLanguagePacks(languagePackFolder(paths)))
        out << name << '\n';
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    keepFreedMemoryForReuse();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quaverly"));
    QApplication::setOrganizationName(QStringLiteral("Orvenna"));
    QApplication::setApplicationVersion(QStringLiteral(QUAVERLY_VERSION));
    // The desktop file's id: the window gets the program's name and icon on Wayland too.
    QApplication::setDesktopFileName(QStringLiteral("com.orvenna.Quaverly"));
    // The network access manager made below follows the system's proxy settings.
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    QCommandLineParser options;
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption listLanguagesOption(
        QStringLiteral("list-languages"), QStringLiteral("Print the names of the language packs found, then quit."));
    options.addOption(listLanguagesOption);
    // process() handles --help and --version itself and exits, and it also exits on an unknown
    // option.
    options.process(application);
    if (options.isSet(listLanguagesOption))
        return listLanguages(AppPaths::forRunningProgram());

    // Problems opening or reading the settings show as a warning box titled with the program's
    // name.
    const auto reportProblem
        = [](const QString& problem) { showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"), problem); };
    const auto settings = SettingsStore::openUserStore(reportProblem);
    UserSettings userSettings(*settings, reportProblem);
    TextLookup texts;
    QNetworkAccessManager network;
    const auto power = createSystemPowerControl();
    const auto notifier = createSystemNotifier();
    // The services hold references to locals of main; windows is declared later, so it is
    // destroyed before them.
    AppServices services { *settings, userSettings, texts, AppPaths::forRunningProgram(), *power, network, *notifier };

    AppWindows windows(services);
    TerminationRequests termination;
    windows.followTerminationRequests(termination);
    windows.mainWindow()->show();
    return QApplication::exec();
}
