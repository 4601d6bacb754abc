#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

// How late a 10 ms timer on this thread comes, between start() and stop(). A tick can be late
// because the thread was busy or blocked (a stall of the program) or because it was ready but
// waited for a CPU (another process's doing). The kernel counts the second
// (/proc/thread-self/schedstat), so the stall figure leaves it out.

struct Lateness {
    double maxMs = 0;
    double p99Ms = 0;
    double maxStallMs = 0; // lateness not spent waiting for a CPU
};

class LatenessProbe final : public QObject {
public:
    static constexpr int tickMs = 10;

    LatenessProbe();
    ~LatenessProbe() override;

    void start();
    Lateness stop();

private:
    void tick();
    // Nanoseconds this thread has spent ready to run but waiting for a CPU.
    qint64 queueWaitNs() const;

    int m_schedstat;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_lastWait = 0;
    QList<double> m_late;
    QList<double> m_stalls;
};
