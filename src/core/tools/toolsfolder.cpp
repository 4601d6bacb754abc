/*
 * Names the platform's yt-dlp builds, reads and writes the tools record as JSON, and decides where
 * releases may come from. load() and save() share one record path and the same field names.
 * releasesBase() and releaseAddressAllowed() work as a pair: the base decides whether plain http
 * to loopback is allowed at all.
 */
#include "core/tools/toolsfolder.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QString recordPath(const QString& toolsFolder)
{
    return QDir(toolsFolder).filePath(QStringLiteral("tools.json"));
}

bool isLoopback(const QUrl& address)
{
    const QString host = address.host();
    // Checked by name first, since QHostAddress parses only literal addresses.
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

} // namespace

QString resolverReleaseAssetName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("yt-dlp.exe");
#elif defined(Q_PROCESSOR_ARM_64)
    return QStringLiteral("yt-dlp_linux_aarch64");
#else
    return QStringLiteral("yt-dlp_linux");
#endif
}

QString installedResolverName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("yt-dlp.exe");
#else
    return QStringLiteral("yt-dlp");
#endif
}

QString unpackedResolverAssetName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("yt-dlp_win.zip");
#else
    return resolverReleaseAssetName() + QStringLiteral(".zip");
#endif
}

QString unpackedResolverProgramName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("yt-dlp.exe");
#else
    return resolverReleaseAssetName();
#endif
}

ToolsRecord ToolsRecord::load(const QString& toolsFolder)
{
    ToolsRecord record;
    QFile file(recordPath(toolsFolder));
    // A record over 1 MiB is not read; an empty record is returned, with no tools and an invalid
    // lastCheck.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return record;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // A missing or malformed time parses as an invalid QDateTime, which save() then leaves out of
    // the file.
    record.lastCheck = QDateTime::fromString(root.value(u"lastCheck").toString(), Qt::ISODateWithMs);
    const QJsonObject tools = root.value(u"tools").toObject();
    for (auto entry = tools.constBegin(); entry != tools.constEnd(); ++entry) {
        const QJsonObject tool = entry.value().toObject();
        record.tools.insert(entry.key(),
            { tool.value(u"version").toString(), tool.value(u"sha256").toString(), tool.value(u"source").toString() });
    }
    return record;
}

bool ToolsRecord::save(const QString& toolsFolder) const
{
    QJsonObject entries;
    for (auto entry = tools.constBegin(); entry != tools.constEnd(); ++entry) {
        entries.insert(entry.key(),
            QJsonObject { { QStringLiteral("version"), entry->version }, { QStringLiteral("sha256"), entry->sha256 },
                { QStringLiteral("source"), entry->source } });
    }
    QJsonObject root { { QStringLiteral("tools"), entries } };
    if (lastCheck.isValid())
        root.insert(QStringLiteral("lastCheck"), lastCheck.toUTC().toString(Qt::ISODateWithMs));
    if (!QDir().mkpath(toolsFolder))
        return false;
    QSaveFile file(recordPath(toolsFolder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson());
    // QSaveFile writes to a temporary file and puts it over the record only in commit(), so a
    // failed write leaves the old record as it was.
    return file.commit();
}

QUrl releasesBase()
{
    const QByteArray configured = qgetenv("QUAVERLY_RELEASES_URL");
    QUrl base = configured.isEmpty() ? QUrl(QStringLiteral("https://github.com"))
                                     : QUrl(QString::fromUtf8(configured), QUrl::StrictMode);
    if (base.path().endsWith(u'/'))
        base.setPath(base.path().chopped(1));
    return base;
}

bool releaseAddressAllowed(const QUrl& address, const QUrl& base)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    // Any https address passes, whatever the base.
    if (address.scheme() == u"https")
        return true;
    // Plain http needs both the base and the address on loopback, so a redirect from a loopback
    // http base to another host is refused.
    return address.scheme() == u"http" && base.scheme() == u"http" && isLoopback(base) && isLoopback(address);
}
