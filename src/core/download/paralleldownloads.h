#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <array>

// How many media downloads a batch run lets run side by side, decided from measured rates.
// Where one transfer fills the line (loopback, a fast host) more would only share it, and the
// conversions are the limit; a host that holds each connection to a fixed rate leaves the line
// under-used, and transfers side by side take more of it. So: one at first; a second is tried
// once the rate of one is measured; one more while the last one added raised the combined rate by
// at least a quarter, one fewer when it did not. Never more than mostAtOnce.
class ParallelDownloads {
public:
    ParallelDownloads() { m_clock.start(); }

    static constexpr int mostAtOnce = 4;
    // How long a count of transfers must run unchanged before its combined rate is believed.
    static constexpr qint64 measuringMilliseconds = 500;

    // Bytes arrived for one of the running downloads, transfers of them running at nowMs (a
    // steady clock). A change in the count starts a new measurement.
    void noteReceived(int transfers, qint64 bytes, qint64 nowMs);
    // The same, now.
    void noteReceived(int transfers, qint64 bytes) { noteReceived(transfers, bytes, m_clock.elapsed()); }
    // How many downloads may run at once now.
    int downloadsAtOnce() const;

private:
    // The best combined rate, in bytes per second, measured with each count of transfers; 0 while
    // not measured.
    std::array<qint64, mostAtOnce + 1> m_bestRates {};
    QElapsedTimer m_clock;
    int m_measuredTransfers = 0;
    qint64 m_windowStartMs = 0;
    qint64 m_windowBytes = 0;
};
