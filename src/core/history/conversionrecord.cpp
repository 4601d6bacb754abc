/*
 * Converts conversion records to and from single JSON history lines, and keeps a set of records
 * keyed by video, format and folder in which a later add replaces the kept record of that key
 * unless it is older. Lookups build the file's path from the record's folder and file name and
 * report only records whose file is still on disk.
 */
#include "core/history/conversionrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QString keyOf(const QString& videoId, const QString& format, const QString& folder)
{
    // The parts are joined by line feeds, so two records share a key only when all three parts
    // match, as long as no part holds a line feed itself.
    return videoId + u'\n' + format + u'\n' + folder;
}

QString keyOf(const ConversionRecord& conversion)
{
    return keyOf(conversion.videoId, conversion.format, conversion.folder);
}

QString pathOf(const ConversionRecord& conversion)
{
    return QDir(conversion.folder).filePath(conversion.fileName);
}

} // namespace

QByteArray historyLineOf(const ConversionRecord& conversion)
{
    const QJsonObject object { { QStringLiteral("videoId"), conversion.videoId }, { QStringLiteral("format"), conversion.format },
        { QStringLiteral("folder"), conversion.folder }, { QStringLiteral("fileName"), conversion.fileName },
        { QStringLiteral("convertedAt"), conversion.convertedAt.toUTC().toString(Qt::ISODateWithMs) } };
    // Compact output holds no raw line feed, because JSON escapes those inside strings, so the
    // added one ends the record's only line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ConversionRecord> recordFromHistoryLine(const QByteArray& line)
{
    // Malformed JSON or a non-object gives an empty object, whose missing values read as empty
    // strings and an invalid time, so the check below refuses it.
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    ConversionRecord conversion { object.value(u"videoId").toString(), object.value(u"format").toString(),
        object.value(u"folder").toString(), object.value(u"fileName").toString(),
        QDateTime::fromString(object.value(u"convertedAt").toString(), Qt::ISODateWithMs) };
    if (conversion.videoId.isEmpty() || conversion.format.isEmpty() || conversion.folder.isEmpty()
        || conversion.fileName.isEmpty() || !conversion.convertedAt.isValid())
        return std::nullopt;
    return conversion;
}

void ConversionRecords::add(const ConversionRecord& conversion)
{
    const QString key = keyOf(conversion);
    const auto known = m_byKey.constFind(key);
    // With "<=", an equally old record also replaces the kept one, so of two records with the same
    // key and time the one added last stays.
    if (known == m_byKey.constEnd() || known->convertedAt <= conversion.convertedAt)
        m_byKey.insert(key, conversion);
}

void ConversionRecords::add(const ConversionRecords& records)
{
    // Each record goes through the single add, so for a key held by both sets the newer record
    // wins.
    for (const ConversionRecord& conversion : records.m_byKey)
        add(conversion);
}

bool ConversionRecords::contains(const QString& videoId, const QString& format, const QString& folder) const
{
    return m_byKey.contains(keyOf(videoId, format, folder));
}

QString ConversionRecords::existingFile(const QString& videoId, const QString& format, const QString& folder) const
{
    const auto known = m_byKey.constFind(keyOf(videoId, format, folder));
    if (known == m_byKey.constEnd())
        return {};
    const QString path = pathOf(*known);
    return QFileInfo(path).isFile() ? path : QString();
}

QList<ConversionRecord> ConversionRecords::newestExisting(qsizetype capacity) const
{
    QList<ConversionRecord> kept;
    kept.reserve(m_byKey.size());
    for (const ConversionRecord& conversion : m_byKey) {
        // The disk is asked once per record before sorting, so records whose file has gone never
        // take a place within capacity.
        if (QFileInfo(pathOf(conversion)).isFile())
            kept.append(conversion);
    }
    std::sort(kept.begin(), kept.end(), [](const ConversionRecord& a, const ConversionRecord& b) {
        // Newest first; equal times fall back to key order, so the result does not depend on the
        // hash's iteration order.
        return a.convertedAt != b.convertedAt ? a.convertedAt > b.convertedAt : keyOf(a) < keyOf(b);
    });
    // The list is cut only after sorting, so the records kept are the newest; a capacity of 0
    // gives an empty list.
    if (kept.size() > capacity)
        kept.resize(capacity);
    return kept;
}
