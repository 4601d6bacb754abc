#pragma once

#include "core/joblist/pacingclock.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <chrono>
#include <memory>

// Paces how often each row of the job list tells its views of a new count: at most once an
// interval per row, so a long list of rows at work repaints little however often its tools
// report. A count held back is told when the row's interval has passed; the views then read
// the row as it is, so they show its last count.
class RowRepaintPacer final : public QObject {
    Q_OBJECT
public:
    // Paced by the steady clock.
    explicit RowRepaintPacer(std::chrono::milliseconds interval, QObject* parent = nullptr);
    // Paced by the given clock (a test's, moved by hand).
    RowRepaintPacer(std::chrono::milliseconds interval, std::unique_ptr<PacingClock> clock, QObject* parent = nullptr);

    // 0: every count is told at once.
    void setInterval(std::chrono::milliseconds interval);
    // A new count of the row whose change touches these roles: true when it may be told now;
    // otherwise the roles are kept and told with the row's next due().
    bool mayTellCount(quint64 id, const QList<int>& roles);
    // The row told of a change at once (a new stage, say): what was held back is in it.
    void told(quint64 id);
    // The row is gone.
    void forget(quint64 id);
    void clear();

Q_SIGNALS:
    // Rows whose held-back counts are to be told now, with the roles each touched.
    void due(const QHash<quint64, QList<int>>& rows);

private:
    struct Held {
        qint64 dueAt = 0;
        QList<int> roles;
    };

    void tellDue();
    void scheduleNext();

    qint64 m_interval;
    std::unique_ptr<PacingClock> m_clock;
    // When each row last told a change, by job id.
    QHash<quint64, qint64> m_toldAt;
    QHash<quint64, Held> m_held;
};
