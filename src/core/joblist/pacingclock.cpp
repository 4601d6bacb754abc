/*
 * Runs the pacing clock on a monotonic QElapsedTimer and a single-shot QTimer whose timeout is
 * forwarded as rings().
 */
#include "core/joblist/pacingclock.h"

#include <algorithm>
#include <limits>

SteadyPacingClock::SteadyPacingClock(QObject* parent)
    : PacingClock(parent)
{
    m_clock.start();
    m_alarm.setSingleShot(true);
    connect(&m_alarm, &QTimer::timeout, this, &PacingClock::rings);
}

qint64 SteadyPacingClock::now() const
{
    return m_clock.elapsed();
}

void SteadyPacingClock::setAlarm(qint64 at)
{
    // Clamped to QTimer's int range: a moment already passed rings on the next event-loop turn,
    // and a far one waits at most INT_MAX ms.
    m_alarm.start(static_cast<int>(std::clamp<qint64>(at - now(), 0, std::numeric_limits<int>::max())));
}

void SteadyPacingClock::clearAlarm()
{
    m_alarm.stop();
}

bool SteadyPacingClock::alarmIsSet() const
{
    return m_alarm.isActive();
}
