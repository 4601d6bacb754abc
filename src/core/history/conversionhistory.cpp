#include "core/history/conversionhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {

QString keyOf(const ConversionRecord& conversion)
{
    return conversion.videoId + u'\n' + conversion.format + u'\n' + conversion.folder;
}

QString pathOf(const ConversionRecord& conversion)
{
    return QDir(conversion.folder).filePath(conversion.fileName);
}

std::optional<ConversionRecord> recordFromLine(const QByteArray& line)
{
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    ConversionRecord conversion { object.value(u"videoId").toString(), object.value(u"format").toString(),
        object.value(u"folder").toString(), object.value(u"fileName").toString(),
        QDateTime::fromString(object.value(u"convertedAt").toString(), Qt::ISODateWithMs) };
    if (conversion.videoId.isEmpty() || conversion.format.isEmpty() || conversion.folder.isEmpty()
        || conversion.fileName.isEmpty() || !conversion.convertedAt.isValid())
        return std::nullopt;
    return conversion;
}

QByteArray lineOf(const ConversionRecord& conversion)
{
    const QJsonObject object { { QStringLiteral("videoId"), conversion.videoId }, { QStringLiteral("format"), conversion.format },
        { QStringLiteral("folder"), conversion.folder }, { QStringLiteral("fileName"), conversion.fileName },
        { QStringLiteral("convertedAt"), conversion.convertedAt.toUTC().toString(Qt::ISODateWithMs) } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Adds conversion unless a newer record of the same video, format and folder is there.
void mergeInto(QHash<QString, ConversionRecord>& records, const ConversionRecord& conversion)
{
    const QString key = keyOf(conversion);
    const auto known = records.constFind(key);
    if (known == records.constEnd() || known->convertedAt <= conversion.convertedAt)
        records.insert(key, conversion);
}

} // namespace

ConversionHistory::ConversionHistory(const QString& folder)
    : m_filePath(QDir(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder)
                     .filePath(QStringLiteral("conversions.jsonl")))
{
    reload();
}

QString ConversionHistory::filePath() const
{
    return m_filePath;
}

void ConversionHistory::reload()
{
    // What this program noted but could not write yet stays.
    Records records = readFile();
    for (const ConversionRecord& conversion : std::as_const(m_records))
        mergeInto(records, conversion);
    m_records = records;
}

QString ConversionHistory::convertedFile(const QString& videoId, const QString& format, const QString& folder) const
{
    const auto known = m_records.constFind(keyOf({ videoId, format, QDir::cleanPath(folder), {}, {} }));
    if (known == m_records.constEnd())
        return {};
    const QString path = pathOf(*known);
    return QFileInfo(path).isFile() ? path : QString();
}

bool ConversionHistory::record(const ConversionRecord& conversion)
{
    ConversionRecord cleaned = conversion;
    cleaned.folder = QDir::cleanPath(conversion.folder);
    mergeInto(m_records, cleaned);
    return write(m_records);
}

ConversionHistory::Records ConversionHistory::readFile()
{
    QFile file(m_filePath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        m_problems.append(QStringLiteral("The history %1 could not be read: %2").arg(m_filePath, file.errorString()));
        return {};
    }
    Records records;
    int unreadable = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        if (const std::optional<ConversionRecord> conversion = recordFromLine(line))
            mergeInto(records, *conversion);
        else
            ++unreadable;
    }
    if (unreadable > 0) {
        m_unreadLines = true;
        m_problems.append(
            QStringLiteral("%1 lines of the history %2 could not be read and were skipped").arg(unreadable).arg(m_filePath));
    }
    return records;
}

bool ConversionHistory::write(Records records)
{
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return false;
    // Never waited for: the other program holds it for the few milliseconds of its own write.
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    if (!lock.tryLock(0))
        return false;
    // What another program wrote since this one last read is kept.
    const Records written = readFile();
    for (const ConversionRecord& conversion : written)
        mergeInto(records, conversion);

    QList<ConversionRecord> kept;
    kept.reserve(records.size());
    for (const ConversionRecord& conversion : std::as_const(records)) {
        if (QFileInfo(pathOf(conversion)).isFile())
            kept.append(conversion);
    }
    std::sort(kept.begin(), kept.end(), [](const ConversionRecord& a, const ConversionRecord& b) {
        return a.convertedAt != b.convertedAt ? a.convertedAt > b.convertedAt : keyOf(a) < keyOf(b);
    });
    if (kept.size() > m_capacity)
        kept.resize(m_capacity);

    if (m_unreadLines) {
        const QString copy = m_filePath + QStringLiteral(".bad");
        QFile::remove(copy);
        QFile::copy(m_filePath, copy);
    }
    // Oldest first, so that the file reads as a log.
    QSaveFile file(m_filePath);
    if (file.open(QIODevice::WriteOnly)) {
        for (auto conversion = kept.crbegin(); conversion != kept.crend(); ++conversion)
            file.write(lineOf(*conversion));
    }
    if (!file.commit()) {
        m_problems.append(QStringLiteral("The history %1 could not be written: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    m_unreadLines = false;
    m_records.clear();
    for (const ConversionRecord& conversion : std::as_const(kept))
        m_records.insert(keyOf(conversion), conversion);
    return true;
}
