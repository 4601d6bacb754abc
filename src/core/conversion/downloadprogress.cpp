#include "core/conversion/downloadprogress.h"

#include "core/platform/texthelpers.h"

#include <algorithm>
#include <limits>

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

std::optional<QString> DownloadProgress::addRead(qint64 byteCount)
{
    m_received += byteCount;
    if (m_received % refreshStep != 0)
        return std::nullopt;
    return statusText();
}

QString DownloadProgress::statusText() const
{
    const qint64 at = position();
    if (m_totalSize == 0 || at == 0)
        return QStringLiteral("0%");
    if (at == m_totalSize)
        return QStringLiteral("100%");
    const auto percent = static_cast<qint64>(100.0 / static_cast<double>(m_totalSize) * static_cast<double>(at));
    return QString::number(percent) + QStringLiteral("% [ ") + formatByteSize(m_received) + QStringLiteral(" / ")
        + formatByteSize(m_totalSize) + QStringLiteral(" ]");
}

BarPosition fitToBar(qint64 value, qint64 maximum)
{
    if (maximum <= 0)
        return {};
    const qint64 step = (maximum - 1) / std::numeric_limits<int>::max() + 1;
    return {static_cast<int>(std::clamp<qint64>(value, 0, maximum) / step), static_cast<int>(maximum / step)};
}
