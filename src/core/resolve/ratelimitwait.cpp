/*
 * Steps through a list of wait lengths with one single-shot timer, taking the next length on each
 * begin() made while no wait is going on. pageResolved and stop both send the next begin back to
 * the first length.
 */
#include "core/resolve/ratelimitwait.h"

using namespace std::chrono_literals;

RateLimitWait::RateLimitWait(QObject* parent)
    : QObject(parent)
    , m_waits { 5min, 15min, 30min }
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RateLimitWait::ended);
}

void RateLimitWait::setWaits(const QList<std::chrono::milliseconds>& waits)
{
    m_waits = waits;
}

bool RateLimitWait::begin()
{
    if (isWaiting())
        return true;
    // Once every length has been used, begin refuses; after setWaits with an empty list, it
    // refuses at once.
    if (m_waited >= m_waits.size())
        return false;
    const std::chrono::milliseconds wait = m_waits.at(m_waited++);
    m_until = QDateTime::currentDateTime().addMSecs(wait.count());
    m_timer.start(wait);
    return true;
}

void RateLimitWait::pageResolved()
{
    if (!isWaiting())
        m_waited = 0;
}

void RateLimitWait::stop()
{
    m_timer.stop();
    m_waited = 0;
}
