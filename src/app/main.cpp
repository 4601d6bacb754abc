#include "app/appwindows.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "core/settings/settingsstore.h"
#include "core/language/textlookup.h"
#include "core/platform/power.h"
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

    const auto settings = SettingsStore::openUserStore(
        [](const QString& problem) { showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"), problem); });
    TextLookup texts;
    const auto power = createSystemPowerControl();
    AppServices services{*settings, texts, AppPaths::forRunningProgram(), *power};

    AppWindows windows(services);
    windows.Form1()->show();
    return QApplication::exec();
}
