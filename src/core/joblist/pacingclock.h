#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The time a pacer goes by, and its alarm. The program's clock is a steady clock with a timer on
// the event loop; a test gives a clock it moves by hand, so pacing is checked without waiting.
class PacingClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Milliseconds since a fixed moment; never goes back.
    virtual qint64 now() const = 0;
    // rings() once, from the event loop, when now() has reached at (soon for a moment passed). A
    // later call replaces the alarm set before.
    virtual void setAlarm(qint64 at) = 0;
    virtual void clearAlarm() = 0;
    virtual bool alarmIsSet() const = 0;

Q_SIGNALS:
    void rings();
};

// The monotonic clock and a single-shot timer.
class SteadyPacingClock final : public PacingClock {
    Q_OBJECT
public:
    explicit SteadyPacingClock(QObject* parent = nullptr);

    qint64 now() const override;
    void setAlarm(qint64 at) override;
    void clearAlarm() override;
    bool alarmIsSet() const override;

private:
    QElapsedTimer m_clock;
    QTimer m_alarm;
};
