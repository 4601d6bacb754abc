#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// The lowest rate a transfer may keep. A server that sends a byte now and then is never silent
// for a stall limit, yet never finishes: at the end of every window, what arrived in it is
// compared with the lowest rate, and tooSlow() ends the transfer.
class MinimumRate final : public QObject {
    Q_OBJECT
public:
    // received: the bytes the transfer has taken so far, asked at each window's end.
    explicit MinimumRate(std::function<qint64()> received, QObject* parent = nullptr);

    // For the windows started from now on.
    void setLimit(qint64 lowestBytesPerSecond, std::chrono::milliseconds window);
    qint64 lowestBytesPerSecond() const { return m_lowestBytesPerSecond; }
    // The window's length, for messages.
    double windowSeconds() const;

    // Counts from what has been received now; stop() ends the watch.
    void start();
    void stop();

Q_SIGNALS:
    // Less than the lowest rate arrived over the last window. The watch goes on until stop().
    void tooSlow();

private:
    void windowEnded();

    std::function<qint64()> m_received;
    QTimer m_window;
    qint64 m_lowestBytesPerSecond = 1024;
    qint64 m_receivedAtWindowStart = 0;
};
