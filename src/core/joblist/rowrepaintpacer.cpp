/*
 * Lets each job row report a count at most once per interval. mayTellCount() says yes when the
 * row's last report is old enough; otherwise it stores the roles with the moment they fall due.
 * One clock alarm covers the earliest held row, and when it rings, tellDue() gathers every row now
 * due, marks it told and emits them together in one due().
 */
#include "core/joblist/rowrepaintpacer.h"

#include <algorithm>
#include <limits>

RowRepaintPacer::RowRepaintPacer(std::chrono::milliseconds interval, QObject* parent)
    : RowRepaintPacer(interval, std::make_unique<SteadyPacingClock>(), parent)
{
}

RowRepaintPacer::RowRepaintPacer(
    std::chrono::milliseconds interval, std::unique_ptr<PacingClock> clock, QObject* parent)
    : QObject(parent)
    , m_interval(interval.count())
    , m_clock(std::move(clock))
{
    connect(m_clock.get(), &PacingClock::rings, this, &RowRepaintPacer::tellDue);
}

void RowRepaintPacer::setInterval(std::chrono::milliseconds interval)
{
    m_interval = interval.count();
}

bool RowRepaintPacer::mayTellCount(quint64 id, const QList<int>& roles)
{
    const qint64 now = m_clock->now();
    auto held = m_held.find(id);
    if (held != m_held.end()) {
        for (const int role : roles) {
            if (!held->roles.contains(role))
                held->roles.append(role);
        }
        // A row already held only gains roles; its due moment stays, so repeated counts never push
        // the report later.
        return false;
    }
    const auto toldAt = m_toldAt.constFind(id);
    // Example: interval 250, last told at 1000. A count at 1100 is held until 1250, while one at
    // 1300 is told at once.
    if (m_interval <= 0 || toldAt == m_toldAt.cend() || now - toldAt.value() >= m_interval) {
        m_toldAt.insert(id, now);
        return true;
    }
    m_held.insert(id, Held { toldAt.value() + m_interval, roles });
    if (!m_clock->alarmIsSet())
        scheduleNext();
    return false;
}

void RowRepaintPacer::told(quint64 id)
{
    m_toldAt.insert(id, m_clock->now());
    m_held.remove(id);
}

void RowRepaintPacer::forget(quint64 id)
{
    m_toldAt.remove(id);
    m_held.remove(id);
}

void RowRepaintPacer::clear()
{
    m_toldAt.clear();
    m_held.clear();
    m_clock->clearAlarm();
}

void RowRepaintPacer::tellDue()
{
    const qint64 now = m_clock->now();
    QHash<quint64, QList<int>> dueRows;
    for (auto held = m_held.begin(); held != m_held.end();) {
        if (held->dueAt > now) {
            ++held;
            continue;
        }
        dueRows.insert(held.key(), held->roles);
        m_toldAt.insert(held.key(), now);
        held = m_held.erase(held);
    }
    // Rows still held keep an alarm set; with none held, the clock is left idle.
    scheduleNext();
    if (!dueRows.isEmpty())
        Q_EMIT due(dueRows);
}

void RowRepaintPacer::scheduleNext()
{
    if (m_held.isEmpty())
        return;
    qint64 next = std::numeric_limits<qint64>::max();
    for (const Held& held : std::as_const(m_held))
        next = std::min(next, held.dueAt);
    m_clock->setAlarm(next);
}
