#include "core/settings/settingsfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>

#include <limits>

namespace {

constexpr int lockTimeoutMs = 10000;
// A write holds the lock for milliseconds. A copy of the program killed while it was creating the
// lock can leave it without an owner Qt can recognise, so an older lock is taken as abandoned.
constexpr int abandonedLockAgeMs = 4000;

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
}

std::optional<StoredValue> SettingsFile::read(const QString& name)
{
    const QJsonObject values = load();
    const auto found = values.constFind(name);
    if (found == values.constEnd())
        return std::nullopt;
    return toStoredValue(*found);
}

void SettingsFile::write(const QString& name, const StoredValue& value)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return;
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(abandonedLockAgeMs);
    if (!lock.tryLock(lockTimeoutMs))
        return;
    QJsonObject values = load();
    values.insert(name, toJson(value));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    file.commit();
}

QJsonObject SettingsFile::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError) {
        setAside(error.errorString());
        return {};
    }
    if (!document.isObject()) {
        setAside(QStringLiteral("the file does not hold a settings object"));
        return {};
    }
    return document.object();
}

void SettingsFile::setAside(const QString& reason)
{
    const QString aside = m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const bool moved = QFile::rename(m_path, aside);
    if (m_reported || !m_problems)
        return;
    m_reported = true;
    QString message = QStringLiteral("The settings file %1 could not be read (%2).").arg(m_path, reason);
    if (moved)
        message += QStringLiteral(" It was kept as %1 and the default settings are used.").arg(aside);
    m_problems(message);
}
