/*
 * Measures how late a precise 10 ms timer comes on its own thread. Each tick records its lateness
 * and the part not spent waiting for a CPU, as counted in the kernel's schedstat; stop() turns the
 * lists into figures.
 */
#include "latenessprobe.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

LatenessProbe::LatenessProbe()
    : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &LatenessProbe::tick);
}

LatenessProbe::~LatenessProbe()
{
    if (m_schedstat >= 0)
        ::close(m_schedstat);
}

void LatenessProbe::start()
{
    m_late.clear();
    m_stalls.clear();
    m_clock.start();
    m_lastTick = 0;
    // Both baselines are reset here, so the first tick is measured from start().
    m_lastWait = queueWaitNs();
    m_timer.start();
}

Lateness LatenessProbe::stop()
{
    m_timer.stop();
    std::sort(m_late.begin(), m_late.end());
    Lateness figures;
    if (!m_late.isEmpty()) {
        figures.maxMs = m_late.constLast();
        // With fewer than 100 ticks this index is the last one: 50 ticks give ceil(49.5) - 1 = 49,
        // the maximum.
        figures.p99Ms = m_late.at(qsizetype(std::ceil(0.99 * double(m_late.size()))) - 1);
        figures.maxStallMs = *std::max_element(m_stalls.cbegin(), m_stalls.cend());
    }
    return figures;
}

void LatenessProbe::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 wait = queueWaitNs();
    // Example: ticks 25 ms apart, with 8 ms of that spent waiting for a CPU, give lateness 15 and
    // stall 7.
    const double lateMs = std::max(0.0, double(now - m_lastTick) / 1e6 - tickMs);
    m_late.append(lateMs);
    m_stalls.append(std::max(0.0, lateMs - double(wait - m_lastWait) / 1e6));
    m_lastTick = now;
    m_lastWait = wait;
}

qint64 LatenessProbe::queueWaitNs() const
{
    char text[128] = {};
    // Reading from offset 0 gets fresh figures from the one descriptor each time; without the
    // file, stall equals lateness.
    if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
        return 0;
    return QByteArray(text).split(' ').value(1).toLongLong(); // "run-ns wait-ns timeslices"
}
