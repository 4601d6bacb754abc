// Responsiveness: the real main window (offscreen platform, a private home and program folder)
// runs a batch of three rows (two 60-second clips and a 5-minute one, the program's default
// encoder settings) while a 10 ms timer on the window thread measures how late the event loop
// serves it. The same timer runs first over the idle window, the peer: what this machine does
// to a timer anyway. Also: the program's own CPU time (children excluded) while ffmpeg works.
//
// How late a tick comes, and how much of that was a stall of the window thread, is
// LatenessProbe's (support/latenessprobe.h).

#include "benchmedia.h"
#include "figures.h"
#include "latenessprobe.h"
#include "serviceprocess.h"

#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "core/run/batchrun.h"
#include "environment/testenvironment.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

constexpr int idleMs = 5000;
constexpr int batchTimeLimitMs = 240000;

// This process's CPU time against the wall clock over the periods between begin() and end().
class CpuShare {
public:
    void begin()
    {
        m_wall.start();
        m_cpuAtBegin = selfCpuSeconds();
    }
    void end()
    {
        m_wallSeconds += double(m_wall.nsecsElapsed()) / 1e9;
        m_cpuSeconds += selfCpuSeconds() - m_cpuAtBegin;
    }
    double percentOfOneCore() const { return m_wallSeconds > 0 ? 100 * m_cpuSeconds / m_wallSeconds : 0; }
    double wallSeconds() const { return m_wallSeconds; }

private:
    QElapsedTimer m_wall;
    double m_cpuAtBegin = 0;
    double m_wallSeconds = 0;
    double m_cpuSeconds = 0;
};

QString formatPercent(double percent)
{
    return QString::number(percent, 'f', 2) + QStringLiteral(" % of one core");
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString what = QStringLiteral("Responsiveness: 10 ms timer on the window thread during a batch");
    const QString shortClip = cachedToneClip(60);
    const QString longClip = cachedToneClip(300);
    TestEnvironment env;
    ServiceProcess service;
    if (shortClip.isEmpty() || longClip.isEmpty()
        || !service.start({QStringLiteral("--media"), QStringLiteral("http://127.0.0.1/media/short1.m4a=") + shortClip,
                           QStringLiteral("--media"), QStringLiteral("http://127.0.0.1/media/short2.m4a=") + shortClip,
                           QStringLiteral("--media"), QStringLiteral("http://127.0.0.1/media/long.m4a=") + longClip})
        || !installResolverWrapper(env.programFolder(), service.url(QStringLiteral("/media/")))) {
        printFailure(what, QStringLiteral("cannot make the clips, start the fake video service or install the resolver"));
        return 1;
    }

    AppWindows windows(env.services());
    MainWindow& form = *windows.mainWindow();
    form.show();
    for (const QString& id : {QStringLiteral("short1"), QStringLiteral("long"), QStringLiteral("short2")})
        windows.jobs().appendJob(videoPageAddress(id), id);

    // ffmpeg works while any row is "Converting...". Rows run side by side, so a change in one row
    // says nothing of the others: all are looked at.
    CpuShare whileTranscoding;
    bool transcoding = false;
    const auto anyRowConverting = [&windows] {
        for (int row = 0; row < windows.jobs().rowCount(); ++row) {
            if (windows.jobs().job(row).stage.kind == RowStage::Kind::Converting)
                return true;
        }
        return false;
    };
    QObject::connect(&windows.jobs(), &JobListModel::dataChanged, &form, [&] {
        const bool nowTranscoding = anyRowConverting();
        if (nowTranscoding && !transcoding)
            whileTranscoding.begin();
        else if (!nowTranscoding && transcoding)
            whileTranscoding.end();
        transcoding = nowTranscoding;
    });

    LatenessProbe probe;
    CpuShare whileIdle;
    probe.start();
    whileIdle.begin();
    QTest::qWait(idleMs);
    whileIdle.end();
    const Lateness idle = probe.stop();

    QSignalSpy finished(&windows.batchRun(), &BatchRun::finished);
    probe.start();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnConvert")), Qt::LeftButton);
    const bool ended = finished.wait(batchTimeLimitMs);
    const Lateness busy = probe.stop();
    if (!ended) {
        form.findChild<QPushButton*>(QStringLiteral("btnStop"))->click();
        printFailure(what, QStringLiteral("the batch did not end in time"));
        return 1;
    }
    for (int row = 0; row < windows.jobs().rowCount(); ++row) {
        if (windows.jobs().job(row).stage.kind != RowStage::Kind::Completed) {
            printFailure(what, QStringLiteral("row %1: %2").arg(row + 1).arg(windows.jobs().job(row).statusText));
            return 1;
        }
    }
    note(QStringLiteral("responsiveness: ffmpeg worked for %1").arg(formatSeconds(whileTranscoding.wallSeconds())));

    printRow({what + QStringLiteral(", stall (lateness not spent waiting for a CPU), max"), formatMilliseconds(busy.maxStallMs),
              QStringLiteral("idle window: ") + formatMilliseconds(idle.maxStallMs), {}, QStringLiteral("no stall over 50 ms"),
              busy.maxStallMs <= 50});
    printRow({what + QStringLiteral(", lateness max / p99"),
              formatMilliseconds(busy.maxMs) + QStringLiteral(" / ") + formatMilliseconds(busy.p99Ms),
              QStringLiteral("idle window: ") + formatMilliseconds(idle.maxMs) + QStringLiteral(" / ")
                  + formatMilliseconds(idle.p99Ms),
              {}, QStringLiteral("for information (includes waiting for a CPU)"), std::nullopt});
    printRow({QStringLiteral("Program's own CPU while ffmpeg works (RUSAGE_SELF, with the 10 ms timer)"),
              formatPercent(whileTranscoding.percentOfOneCore()),
              QStringLiteral("idle window with the timer: ") + formatPercent(whileIdle.percentOfOneCore()), {},
              QStringLiteral("< 3 % of one core"), whileTranscoding.percentOfOneCore() < 3});
    return 0;
}
