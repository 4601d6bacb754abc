/*
 * Samples the received-bytes callback at start and at every window tick, and emits tooSlow when a
 * window's bytes fall short of the lowest rate over that window.
 */
#include "core/network/minimumrate.h"

MinimumRate::MinimumRate(std::function<qint64()> received, QObject* parent)
    : QObject(parent)
    , m_received(std::move(received))
{
    m_window.setInterval(60000);
    connect(&m_window, &QTimer::timeout, this, &MinimumRate::windowEnded);
}

void MinimumRate::setLimit(qint64 lowestBytesPerSecond, std::chrono::milliseconds window)
{
    m_lowestBytesPerSecond = lowestBytesPerSecond;
    m_window.setInterval(window);
}

double MinimumRate::windowSeconds() const
{
    return static_cast<double>(m_window.interval()) / 1000.0;
}

void MinimumRate::start()
{
    m_receivedAtWindowStart = m_received();
    m_window.start();
}

void MinimumRate::stop()
{
    m_window.stop();
}

void MinimumRate::windowEnded()
{
    const qint64 received = m_received();
    const qint64 inWindow = received - m_receivedAtWindowStart;
    m_receivedAtWindowStart = received;
    // The rate is compared in integers, scaled by 1000 instead of divided. With 1024 B/s over
    // 60000 ms, fewer than 61440 bytes in the window emits tooSlow.
    if (inWindow * 1000 < m_lowestBytesPerSecond * m_window.interval())
        Q_EMIT tooSlow();
}
