// Adding a long playlist: the real main window (offscreen platform, a private home and program
// folder) takes a playlist address whose resolver stand-in prints a flat listing of 5,000
// entries as yt-dlp does, while a 10 ms timer on the window thread measures how late the event
// loop serves it (LatenessProbe). The peer is the same timer over the idle window. The listing
// is read off the window thread and the rows go in with one model insert, so the window thread
// should never stall for long.

#include "figures.h"
#include "latenessprobe.h"

#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "environment/testenvironment.h"
#include "tools/fakelistresolver.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int entries = 5000;
constexpr int idleMs = 3000;
constexpr int addingTimeLimitMs = 60000;
const QString playlist = QStringLiteral("https://www.youtube.com/playlist?list=PLbench5000");

QList<FakeListEntry> listedEntries()
{
    QList<FakeListEntry> listed;
    for (int index = 0; index < entries; ++index) {
        listed.append({ QStringLiteral("v%1").arg(index, 10, 10, QLatin1Char('0')),
            QStringLiteral("Song number %1 of a long playlist (Official Audio)").arg(index + 1), QStringLiteral("public") });
    }
    return listed;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString what = QStringLiteral("Adding a playlist of 5,000 listed entries: 10 ms timer on the window thread");
    TestEnvironment env;
    FakeListResolver resolver(env.programFolder(), env.rootFolder());
    resolver.answer(playlist, flatListAnswer(QStringLiteral("PLbench5000"), QStringLiteral("Bench"), listedEntries()));
    // "This playlist has 5,000 videos. Add them all?": yes.
    setQuestionAnswerer([](const ShownQuestion&) { return 0; });

    AppWindows windows(env.services());
    MainWindow& form = *windows.mainWindow();
    form.show();

    LatenessProbe probe;
    probe.start();
    QTest::qWait(idleMs);
    const Lateness idle = probe.stop();

    QSignalSpy inserted(&windows.jobs(), &JobListModel::rowsInserted);
    QElapsedTimer took;
    probe.start();
    took.start();
    QGuiApplication::clipboard()->setText(playlist);
    form.findChild<QPushButton*>(QStringLiteral("btnAddFiles"))->click();
    const bool added = QTest::qWaitFor([&] { return windows.jobs().rowCount() == entries; }, addingTimeLimitMs);
    const double seconds = double(took.nsecsElapsed()) / 1e9;
    // The view lays the new rows out in the next turns of the loop: those count too.
    QTest::qWait(500);
    const Lateness busy = probe.stop();
    if (!added) {
        printFailure(what, QStringLiteral("%1 of %2 rows after %3").arg(windows.jobs().rowCount()).arg(entries).arg(formatSeconds(seconds)));
        return 1;
    }
    note(QStringLiteral("list adding: %1 rows in %2, %3 insert(s)").arg(entries).arg(formatSeconds(seconds)).arg(inserted.size()));

    printRow({ what + QStringLiteral(", stall (lateness not spent waiting for a CPU), max"),
        formatMilliseconds(busy.maxStallMs), QStringLiteral("idle window: ") + formatMilliseconds(idle.maxStallMs), {},
        QStringLiteral("no stall over 50 ms"), busy.maxStallMs <= 50 });
    printRow({ what + QStringLiteral(", lateness max / p99"),
        formatMilliseconds(busy.maxMs) + QStringLiteral(" / ") + formatMilliseconds(busy.p99Ms),
        QStringLiteral("idle window: ") + formatMilliseconds(idle.maxMs) + QStringLiteral(" / ")
            + formatMilliseconds(idle.p99Ms),
        {}, QStringLiteral("for information (includes waiting for a CPU)"), std::nullopt });
    printRow({ QStringLiteral("Adding a playlist of 5,000 listed entries: paste to last row, one resolver run"),
        formatSeconds(seconds), QStringLiteral("-"), {}, QStringLiteral("for information"), std::nullopt });
    return 0;
}
