// Converting a long list: the real main window (offscreen platform, a private home and program
// folder) holds 20,000 rows and runs them with the scheduler's stand-in tools, which finish each
// step at once, so the window thread does nothing but the run's own bookkeeping. A 10 ms timer
// on the window thread measures how late the event loop serves it (LatenessProbe) while the
// first rows start and finish; the peer is the same timer over the idle window with the same
// rows. Every step of the run must cost time in proportion to the rows, not to their square:
// the longest stall says whether it does.

#include "figures.h"
#include "latenessprobe.h"

#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "core/run/batchrun.h"
#include "environment/testenvironment.h"
#include "run/standinrowtools.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int listedRows = 20000;
constexpr int rowsToFinish = 200;
constexpr int idleMs = 3000;
constexpr int measuringLimitMs = 60000;
constexpr int stopLimitMs = 120000;

QVector<JobListModel::Job> listedJobs()
{
    QVector<JobListModel::Job> jobs(listedRows);
    for (int index = 0; index < listedRows; ++index) {
        jobs[index].url = QStringLiteral("http://www.youtube.com/watch?v=v%1").arg(index, 10, 10, QLatin1Char('0'));
        jobs[index].title = QStringLiteral("Song number %1 of a long list").arg(index + 1);
    }
    return jobs;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString what = QStringLiteral(
        "Convert with 20,000 listed rows (stand-in tools): 10 ms timer on the window thread while rows start");
    TestEnvironment env;
    AppWindows windows(env.services());
    MainWindow& form = *windows.mainWindow();
    StandInRowTools tools;
    windows.batchRun().setRowTools(tools);
    form.show();
    windows.jobs().appendJobs(listedJobs());

    int finished = 0;
    QObject::connect(&windows.jobs(), &JobListModel::dataChanged, &form,
        [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
            if (roles.contains(Qt::DisplayRole) && windows.jobs().job(from.row()).stage.kind == RowStage::Kind::Completed)
                ++finished;
        });

    LatenessProbe probe;
    probe.start();
    QTest::qWait(idleMs);
    const Lateness idle = probe.stop();

    // The first rows start and finish, or the time runs out: either way the longest stall
    // until then is the figure.
    QElapsedTimer took;
    probe.start();
    took.start();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnConvert")), Qt::LeftButton);
    const bool allFinished = QTest::qWaitFor([&] { return finished >= rowsToFinish; }, measuringLimitMs);
    const double seconds = double(took.nsecsElapsed()) / 1e9;
    const Lateness busy = probe.stop();
    QSignalSpy ended(&windows.batchRun(), &BatchRun::finished);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnStop")), Qt::LeftButton);
    if (finished == 0 || !ended.wait(stopLimitMs)) {
        printFailure(what,
            QStringLiteral("%1 rows completed in %2%3")
                .arg(finished)
                .arg(formatSeconds(seconds))
                .arg(ended.isEmpty() ? QStringLiteral(", and the run did not stop") : QString()));
        return 1;
    }
    note(QStringLiteral("long list: %1 rows completed in %2%3")
             .arg(finished)
             .arg(formatSeconds(seconds))
             .arg(allFinished ? QString() : QStringLiteral(" (the time limit)")));

    printRow({ what + QStringLiteral(", stall (lateness not spent waiting for a CPU), max"),
        formatMilliseconds(busy.maxStallMs), QStringLiteral("idle window: ") + formatMilliseconds(idle.maxStallMs), {},
        QStringLiteral("no stall over 100 ms"), busy.maxStallMs < 100 });
    printRow({ what + QStringLiteral(", lateness max / p99"),
        formatMilliseconds(busy.maxMs) + QStringLiteral(" / ") + formatMilliseconds(busy.p99Ms),
        QStringLiteral("idle window: ") + formatMilliseconds(idle.maxMs) + QStringLiteral(" / ")
            + formatMilliseconds(idle.p99Ms),
        {}, QStringLiteral("for information (includes waiting for a CPU)"), std::nullopt });
    printRow({ QStringLiteral("Convert with 20,000 listed rows (stand-in tools): rows completed while measured"),
        QStringLiteral("%1 in %2").arg(finished).arg(formatSeconds(seconds)), QStringLiteral("-"), {},
        QStringLiteral("for information"), std::nullopt });
    return 0;
}
