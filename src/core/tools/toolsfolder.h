#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>

// The name of a standalone yt-dlp build and of the installed resolver in the tools folder.
QString resolverReleaseAssetName();
QString installedResolverName();
// The yt-dlp build unpacked into a folder (a zip named in the same signed checksum list), the
// folder it is installed as (the zip's name without ".zip") and its program inside that folder.
QString unpackedResolverAssetName();
QString unpackedResolverProgramName();

// One tool the program installed: what it reported, the SHA-256 of the file, where it came from.
struct InstalledTool {
    QString version;
    QString sha256;
    QString source;
};

// The small record kept in the tools folder ("tools.json"): each installed tool and the time of
// the last check for new releases. Written atomically (a temporary file, then a rename), so a
// crash never leaves a torn record; an unreadable record reads as empty.
struct ToolsRecord {
    QMap<QString, InstalledTool> tools;
    QDateTime lastCheck;

    static ToolsRecord load(const QString& toolsFolder);
    bool save(const QString& toolsFolder) const;
};

// Where releases are fetched from: https://github.com, or QUAVERLY_RELEASES_URL when set (a
// mirror, or a loopback server in tests).
QUrl releasesBase();

// Whether a release may be fetched from (or redirected to) this address: https only; plain
// http only to a loopback host and only when the base itself is plain http on loopback.
bool releaseAddressAllowed(const QUrl& address, const QUrl& base);
