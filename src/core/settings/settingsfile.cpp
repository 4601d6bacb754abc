#include "core/settings/settingsfile.h"

#include "core/platform/regularfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>

#include <limits>

namespace {

// How often a waiting write tries the lock again.
constexpr int retryIntervalMs = 100;
// A write holds the lock for milliseconds. A copy of the program killed while it was creating the
// lock can leave it without an owner Qt can recognise, so an older lock is taken as abandoned.
constexpr int abandonedLockAgeMs = 4000;
// The real file holds a few KiB. Anything far larger is not ours to parse (it would cost seconds
// and hundreds of MB at every start) nor to replace.
constexpr qint64 largestSettingsFile = qint64(1) << 20;

std::optional<StoredValue> toStoredValue(const QJsonValue& json)
{
    if (json.isString())
        return json.toString();
    if (json.isDouble()) {
        const double number = json.toDouble();
        if (number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max())
            return static_cast<qint32>(number);
    }
    return std::nullopt;
}

QJsonValue toJson(const StoredValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return std::get<qint32>(value);
}

} // namespace

SettingsFile::SettingsFile(QString path, std::function<void(const QString&)> problems)
    : m_path(std::move(path))
    , m_problems(std::move(problems))
{
    m_retry.setInterval(retryIntervalMs);
    QObject::connect(&m_retry, &QTimer::timeout, &m_retry, [this] { retryPending(); });
}

SettingsFile::~SettingsFile()
{
    if (!m_pending.isEmpty() && !flushPending(m_lockWaitLimit))
        reportOnce(QStringLiteral(
            "The settings file %1 stayed locked by another program; the latest changes could not be saved.")
                       .arg(m_path));
}

void SettingsFile::setLockWaitLimit(int milliseconds)
{
    m_lockWaitLimit = milliseconds;
}

std::optional<StoredValue> SettingsFile::read(const QString& name)
{
    // A value still waiting for the lock is the newest one.
    for (auto pending = m_pending.crbegin(); pending != m_pending.crend(); ++pending) {
        if (pending->first == name)
            return pending->second;
    }
    const std::optional<QJsonObject> values = load();
    if (!values)
        return std::nullopt;
    const auto found = values->constFind(name);
    if (found == values->constEnd())
        return std::nullopt;
    return toStoredValue(*found);
}

void SettingsFile::write(const QString& name, const StoredValue& value)
{
    if (m_pending.isEmpty())
        m_pendingSince = QDateTime::currentMSecsSinceEpoch();
    m_pending.append({ name, value });
    // Never waits: a lock held by another copy leaves the value waiting for the event loop.
    if (!flushPending(0) && !m_retry.isActive())
        m_retry.start();
}

bool SettingsFile::flushPending(int waitMs)
{
    if (m_pending.isEmpty())
        return true;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        reportOnce(QStringLiteral("The settings folder for %1 cannot be made; settings are not saved.").arg(m_path));
        m_pending.clear();
        return true;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(abandonedLockAgeMs);
    if (!lock.tryLock(waitMs))
        return false;
    // Under the lock the file is always parsed afresh: another copy's value written a moment
    // ago must not be lost to a cached older file that looks the same (size, time to the ms).
    m_cacheSize = -1;
    std::optional<QJsonObject> loaded = load();
    if (!loaded) {
        // Kept in memory, where reads find them; the next write tries the file again.
        m_retry.stop();
        return true;
    }
    QJsonObject& values = *loaded;
    for (const auto& [name, value] : std::as_const(m_pending))
        values.insert(name, toJson(value));
    m_pending.clear();
    m_retry.stop();
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportOnce(QStringLiteral("The settings file %1 cannot be written (%2); settings are not saved.")
                       .arg(m_path, file.errorString()));
        return true;
    }
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (file.commit()) {
        // What was just written is known: no parse needed, and no file time too coarse to tell
        // two quick writes of the same size apart.
        const QFileInfo written(m_path);
        m_cache = values;
        m_cacheSize = written.size();
        m_cacheModified = written.lastModified();
        return true;
    }
    reportOnce(QStringLiteral("The settings file %1 cannot be written (%2); settings are not saved.")
                   .arg(m_path, file.errorString()));
    return true;
}

void SettingsFile::retryPending()
{
    if (flushPending(0))
        return;
    if (QDateTime::currentMSecsSinceEpoch() - m_pendingSince < m_lockWaitLimit)
        return;
    // Kept in memory: reads still give the values, and the next write tries again.
    m_retry.stop();
    reportOnce(QStringLiteral("The settings file %1 stayed locked by another program for %2 seconds; "
                              "the latest changes are not saved yet.")
                   .arg(m_path)
                   .arg(m_lockWaitLimit / 1000.0));
}

void SettingsFile::reportOnce(const QString& message)
{
    if (m_reported || !m_problems)
        return;
    m_reported = true;
    m_problems(message);
}

std::optional<QJsonObject> SettingsFile::load()
{
    const QFileInfo info(m_path);
    if (!info.exists()) {
        m_cacheSize = -1;
        m_cache = {};
        return QJsonObject();
    }
    // Parsed once, then again only when the file changes (another copy wrote it).
    if (info.size() == m_cacheSize && info.lastModified() == m_cacheModified)
        return m_cache;
    const RegularFileContents file = readRegularFile(m_path, largestSettingsFile);
    switch (file.outcome) {
    case RegularFileContents::Outcome::Missing:
        return QJsonObject();
    case RegularFileContents::Outcome::NotRegular:
        return unusable(info.isDir() ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file"));
    case RegularFileContents::Outcome::TooLarge:
        return unusable(QStringLiteral("it is larger than %1 MiB").arg(largestSettingsFile >> 20));
    case RegularFileContents::Outcome::Failed:
        return unusable(file.error);
    case RegularFileContents::Outcome::Read:
        break;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.contents, &error);
    if (error.error != QJsonParseError::NoError)
        return setAside(error.errorString());
    if (!document.isObject())
        return setAside(QStringLiteral("the file does not hold a settings object"));
    m_cache = document.object();
    m_cacheSize = info.size();
    m_cacheModified = info.lastModified();
    return m_cache;
}

std::nullopt_t SettingsFile::unusable(const QString& reason)
{
    reportOnce(QStringLiteral("The settings file %1 cannot be read (%2); the default settings are used and the file "
                              "is left as it is.")
                   .arg(m_path, reason));
    return std::nullopt;
}

std::optional<QJsonObject> SettingsFile::setAside(const QString& reason)
{
    const QString aside = m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const bool moved = QFile::rename(m_path, aside);
    if (!m_reported && m_problems) {
        m_reported = true;
        QString message = QStringLiteral("The settings file %1 could not be read (%2).").arg(m_path, reason);
        if (moved)
            message += QStringLiteral(" It was kept as %1 and the default settings are used.").arg(aside);
        m_problems(message);
    }
    // A file that could not be moved aside is still there: writing would lose it.
    if (!moved)
        return std::nullopt;
    return QJsonObject();
}
