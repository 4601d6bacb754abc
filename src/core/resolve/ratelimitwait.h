#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>

// Waiting out YouTube's rate limit ("This content isn't available, try again later", HTTP 429):
// new resolver runs pause for 5, then 15, then 30 minutes; a page resolved in between starts
// the steps again from 5 minutes. Stop ends a wait at once.
class RateLimitWait final : public QObject {
    Q_OBJECT
public:
    explicit RateLimitWait(QObject* parent = nullptr);

    // Test seam: the lengths of the waits, in order.
    void setWaits(const QList<std::chrono::milliseconds>& waits);

    // A page met the rate limit: a wait begins, unless one is going on already (true either
    // way). False when every wait has been waited: the limit holds, the run gives up.
    bool begin();
    bool isWaiting() const { return m_timer.isActive(); }
    // When the wait going on ends (the clock time shown to the user).
    QDateTime waitsUntil() const { return m_until; }
    // A page was resolved: the next limit starts again with the first wait.
    void pageResolved();
    // Ends the wait without ended(), and starts again with the first wait.
    void stop();

Q_SIGNALS:
    // The wait is over: resolver runs may start again.
    void ended();

private:
    QList<std::chrono::milliseconds> m_waits;
    int m_waited = 0;
    QTimer m_timer;
    QDateTime m_until;
};
