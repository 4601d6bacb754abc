// Responsiveness: the real main window (offscreen platform, a private home and program folder)
// runs a batch of three rows (two 60-second clips and a 5-minute one, the program's default
// encoder settings) while a 10 ms timer on the window thread measures how late the event loop
// serves it. The same timer runs first over the idle window, the peer: what this machine does
// to a timer anyway. Also: the program's own CPU time (children excluded) while ffmpeg works.
//
// A tick can be late because the window thread was busy or blocked (a stall of the program) or
// because it was ready but waited for a CPU (another process's doing). The kernel counts the
// second (/proc/thread-self/schedstat), so the stall figure leaves it out.

#include "benchmedia.h"
#include "figures.h"
#include "serviceprocess.h"

#include "app/appwindows.h"
#include "core/conversion/batchrun.h"
#include "core/joblist/joblistmodel.h"
#include "environment/testenvironment.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int tickMs = 10;
constexpr int idleMs = 5000;
constexpr int batchTimeLimitMs = 240000;

struct Lateness {
    double maxMs = 0;
    double p99Ms = 0;
    double maxStallMs = 0; // lateness not spent waiting for a CPU
};

// A 10 ms timer on this thread and how late each tick comes.
class LatenessProbe final : public QObject {
public:
    LatenessProbe()
        : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tickMs);
        connect(&m_timer, &QTimer::timeout, this, &LatenessProbe::tick);
    }
    ~LatenessProbe() override
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }

    void start()
    {
        m_late.clear();
        m_stalls.clear();
        m_clock.start();
        m_lastTick = 0;
        m_lastWait = queueWaitNs();
        m_timer.start();
    }

    Lateness stop()
    {
        m_timer.stop();
        std::sort(m_late.begin(), m_late.end());
        Lateness figures;
        if (!m_late.isEmpty()) {
            figures.maxMs = m_late.constLast();
            figures.p99Ms = m_late.at(qsizetype(std::ceil(0.99 * double(m_late.size()))) - 1);
            figures.maxStallMs = *std::max_element(m_stalls.cbegin(), m_stalls.cend());
        }
        return figures;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 wait = queueWaitNs();
        const double lateMs = std::max(0.0, double(now - m_lastTick) / 1e6 - tickMs);
        m_late.append(lateMs);
        m_stalls.append(std::max(0.0, lateMs - double(wait - m_lastWait) / 1e6));
        m_lastTick = now;
        m_lastWait = wait;
    }

    // Nanoseconds this thread has spent ready to run but waiting for a CPU.
    qint64 queueWaitNs() const
    {
        char text[128] = {};
        if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
            return 0;
        return QByteArray(text).split(' ').value(1).toLongLong(); // "run-ns wait-ns timeslices"
    }

    int m_schedstat;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_lastWait = 0;
    QList<double> m_late;
    QList<double> m_stalls;
};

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
        form.jobs().appendJob(videoPageAddress(id), id);

    // The program waits for ffmpeg from "Converting..." until the row's next stage.
    CpuShare whileTranscoding;
    bool transcoding = false;
    QObject::connect(&form.jobs(), &JobListModel::dataChanged, &form, [&](const QModelIndex& from) {
        const bool nowTranscoding = form.jobs().job(from.row()).stage.kind == RowStage::Kind::Converting;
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

    QSignalSpy finished(&form.batchRun(), &BatchRun::finished);
    probe.start();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnConvert")), Qt::LeftButton);
    const bool ended = finished.wait(batchTimeLimitMs);
    const Lateness busy = probe.stop();
    if (!ended) {
        form.stopConversion();
        printFailure(what, QStringLiteral("the batch did not end in time"));
        return 1;
    }
    for (int row = 0; row < form.jobs().rowCount(); ++row) {
        if (form.jobs().job(row).stage.kind != RowStage::Kind::Completed) {
            printFailure(what, QStringLiteral("row %1: %2").arg(row + 1).arg(form.jobs().job(row).statusText));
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
