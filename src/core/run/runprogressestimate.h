#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>

#include <optional>

class JobListModel;

// How far the run as a whole has come and how long it may still take, read from the rows' own
// stages in the job list: a finished row counts whole, a downloading row up to one half by its
// bytes, a converting row the other half by its seconds. The time left is the time taken so far
// stretched over what is left at the same pace: rows done and the current rates together.
class RunProgressEstimate final : public QObject {
    Q_OBJECT
public:
    explicit RunProgressEstimate(const JobListModel& jobs, QObject* parent = nullptr);

    // Rows that joined the run; the first of a run start its clock.
    void addRows(const QList<quint64>& jobIds);
    // The run ended.
    void clear();

    bool isRunning() const { return !m_jobIds.isEmpty(); }
    // 0 to 1.
    double fraction() const;
    qint64 elapsedMs() const;
    // Not known until a little of the run is done.
    std::optional<qint64> remainingMs() const;

    static std::optional<qint64> remainingMs(qint64 elapsedMs, double fraction);
    // "m:ss", or "h:mm:ss" from an hour on.
    static QString durationText(qint64 milliseconds);

private:
    const JobListModel& m_jobs;
    QSet<quint64> m_jobIds;
    QElapsedTimer m_clock;
};
