/*
 * Counts the bytes a download has received and turns them into the percentage text of its status
 * line. A new text is produced only when the running total lands exactly on a multiple of
 * refreshStep, and addReads can find such a point inside one large read. fitToBar scales 64-bit
 * counts into the int range a progress bar takes.
 */
#include "core/conversion/downloadprogress.h"

#include "core/platform/texthelpers.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {
constexpr qint64 refreshStep = 4000;
}

void DownloadProgress::setTotalSize(qint64 bytes)
{
    // A negative size counts as unknown (0), which statusTextAt shows as "0%".
    m_totalSize = std::max<qint64>(bytes, 0);
}

qint64 DownloadProgress::position() const
{
    return std::min(m_received, m_totalSize);
}

std::optional<QString> DownloadProgress::addRead(qint64 byteCount)
{
    m_received += byteCount;
    // Only a total that falls exactly on a multiple refreshes. A total that steps over one, from
    // 3999 to 4001, gives nothing.
    if (m_received % refreshStep != 0)
        return std::nullopt;
    return statusText();
}

std::optional<QString> DownloadProgress::addReads(qint64 byteCount)
{
    if (byteCount <= 0)
        return addRead(byteCount);
    const qint64 start = m_received;
    m_received += byteCount;
    if (m_received % refreshStep == 0)
        return statusText();
    // The full blocks end at start + k * ReadBlockSize; their totals repeat modulo refreshStep
    // within refreshStep / gcd(ReadBlockSize, refreshStep) blocks, so looking that far back from
    // the last one finds the last refresh, if any.
    constexpr qint64 cycle = refreshStep / std::gcd(ReadBlockSize, refreshStep);
    const qint64 lastFullBlock = (byteCount - 1) / ReadBlockSize;
    // Block 0 is the starting total itself, which the earlier call already handled, so the loop
    // stops at block 1. The final total was tested above.
    for (qint64 block = lastFullBlock; block >= 1 && block > lastFullBlock - cycle; --block) {
        const qint64 total = start + block * ReadBlockSize;
        if (total % refreshStep == 0)
            return statusTextAt(total);
    }
    return std::nullopt;
}

QString DownloadProgress::statusText() const
{
    return statusTextAt(m_received);
}

QString DownloadProgress::statusTextAt(qint64 received) const
{
    const qint64 at = std::min(received, m_totalSize);
    if (m_totalSize == 0 || at == 0)
        return QStringLiteral("0%");
    if (at == m_totalSize)
        return QStringLiteral("100%");
    // The percentage is truncated. For example, 1000 of 3000 bytes gives 33, and the text shows
    // the received count even when it exceeds the total.
    const auto percent = static_cast<qint64>(100.0 / static_cast<double>(m_totalSize) * static_cast<double>(at));
    return QString::number(percent) + QStringLiteral("% [ ") + formatByteSize(received) + QStringLiteral(" / ")
        + formatByteSize(m_totalSize) + QStringLiteral(" ]");
}

BarPosition fitToBar(qint64 value, qint64 maximum)
{
    if (maximum <= 0)
        return {};
    // The step is the smallest divisor that brings maximum under INT_MAX. For example, 5000000000
    // gives (4999999999 / 2147483647) + 1 = 3, and a bar of 1666666666. Any maximum up to INT_MAX
    // gives a step of 1.
    const qint64 step = (maximum - 1) / std::numeric_limits<int>::max() + 1;
    return { static_cast<int>(std::clamp<qint64>(value, 0, maximum) / step), static_cast<int>(maximum / step) };
}
