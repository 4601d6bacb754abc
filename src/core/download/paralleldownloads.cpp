#include "core/download/paralleldownloads.h"

#include <algorithm>

void ParallelDownloads::noteReceived(int transfers, qint64 bytes, qint64 nowMs)
{
    // A download that starts again from an earlier byte moves back; that is no rate.
    if (transfers < 1 || transfers > mostAtOnce || bytes < 0)
        return;
    if (transfers != m_measuredTransfers) {
        m_measuredTransfers = transfers;
        m_windowStartMs = nowMs;
        m_windowBytes = 0;
        return;
    }
    m_windowBytes += bytes;
    const qint64 elapsed = nowMs - m_windowStartMs;
    if (elapsed < measuringMilliseconds)
        return;
    qint64& best = m_bestRates.at(static_cast<size_t>(transfers));
    best = std::max(best, m_windowBytes * 1000 / elapsed);
    m_windowStartMs = nowMs;
    m_windowBytes = 0;
}

int ParallelDownloads::downloadsAtOnce() const
{
    if (m_bestRates[1] == 0)
        return 1;
    for (int transfers = 2; transfers <= mostAtOnce; ++transfers) {
        const qint64 rate = m_bestRates.at(static_cast<size_t>(transfers));
        if (rate == 0)
            return transfers;
        // The last one added brought less than a quarter more: the line is full with one fewer.
        if (rate * 4 < m_bestRates.at(static_cast<size_t>(transfers - 1)) * 5)
            return transfers - 1;
    }
    return mostAtOnce;
}
