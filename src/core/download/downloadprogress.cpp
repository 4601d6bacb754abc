#include "core/download/downloadprogress.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {
constexpr qint64 refreshStep = 4000;
}

void DownloadProgress::setTotalSize(qint64 bytes)
{
    m_totalSize = std::max<qint64>(bytes, 0);
}

qint64 DownloadProgress::position() const
{
    return std::min(m_received, m_totalSize);
}

std::optional<qint64> DownloadProgress::addRead(qint64 byteCount)
{
    m_received += byteCount;
    if (m_received % refreshStep != 0)
        return std::nullopt;
    return m_received;
}

std::optional<qint64> DownloadProgress::addReads(qint64 byteCount)
{
    if (byteCount <= 0)
        return addRead(byteCount);
    const qint64 start = m_received;
    m_received += byteCount;
    if (m_received % refreshStep == 0)
        return m_received;
    // The full blocks end at start + k * ReadBlockSize; their totals repeat modulo refreshStep
    // within refreshStep / gcd(ReadBlockSize, refreshStep) blocks, so looking that far back from
    // the last one finds the last refresh, if any.
    constexpr qint64 cycle = refreshStep / std::gcd(ReadBlockSize, refreshStep);
    const qint64 lastFullBlock = (byteCount - 1) / ReadBlockSize;
    for (qint64 block = lastFullBlock; block >= 1 && block > lastFullBlock - cycle; --block) {
        const qint64 total = start + block * ReadBlockSize;
        if (total % refreshStep == 0)
            return total;
    }
    return std::nullopt;
}

BarPosition fitToBar(qint64 value, qint64 maximum)
{
    if (maximum <= 0)
        return {};
    const qint64 step = (maximum - 1) / std::numeric_limits<int>::max() + 1;
    return { static_cast<int>(std::clamp<qint64>(value, 0, maximum) / step), static_cast<int>(maximum / step) };
}
