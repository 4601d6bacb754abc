// The program as main.cpp builds it, in a process of its own, for tests that end the program from
// outside (signals, SIGKILL):
//   runningprogram PROGRAM_FOLDER                  starts, then quits at once (a "next start")
//   runningprogram PROGRAM_FOLDER PAGE TITLE       adds the row, presses Convert, prints
//                                                  "converting" once the transcoder has the media
// The user's settings come from $HOME / $XDG_CONFIG_HOME, the run's temporary folder from $TMPDIR,
// the tools from PROGRAM_FOLDER, as for the real program.
#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "core/language/textlookup.h"
#include "core/platform/power.h"
#include "core/platform/terminationrequests.h"
#include "core/settings/settingsstore.h"
#include "core/settings/usersettings.h"
#include "environment/testenvironment.h"
#include "ui/mainwindow/mainwindow.h"
#include "window/controls.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

// Never powers the test machine off.
class NoPowerControl final : public PowerControl {
public:
    bool powerOff() override { return false; }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quaverly"));
    QApplication::setOrganizationName(QStringLiteral("Orvenna"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2 && arguments.size() != 4)
        return 2;

    const auto reportProblem = [](const QString& problem) { std::fprintf(stderr, "%s\n", qPrintable(problem)); };
    const auto settings = SettingsStore::openUserStore(reportProblem);
    UserSettings userSettings(*settings, reportProblem);
    TextLookup texts;
    NoPowerControl power;
    QNetworkAccessManager network;
    RecordingNotifier notifier;
    AppServices services { *settings, userSettings, texts, AppPaths(arguments.at(1), {}), power, network, notifier };
    AppWindows windows(services);
    TerminationRequests termination;
    windows.followTerminationRequests(termination);
    MainWindow& form = *windows.mainWindow();
    form.show();
    if (arguments.size() == 2) {
        QTimer::singleShot(0, &application, &QApplication::closeAllWindows);
        return QApplication::exec();
    }
    JobListModel& jobs = windows.jobs();
    QObject::connect(&jobs, &JobListModel::dataChanged, &jobs,
        [&jobs](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            static bool told = false;
            if (jobs.rowCount() > 0 && roles.contains(Qt::DisplayRole))
                std::fprintf(stderr, "status: %s\n", qPrintable(jobs.job(0).statusText));
            if (!told && jobs.rowCount() > 0 && jobs.job(0).stage.kind == RowStage::Kind::Converting) {
                told = true;
                std::printf("converting\n");
                std::fflush(stdout);
            }
        });
    jobs.appendJob(arguments.at(2), arguments.at(3));
    QTimer::singleShot(0, &form, [&form] { control<QPushButton>(&form, QStringLiteral("btnConvert"))->click(); });
    return QApplication::exec();
}
