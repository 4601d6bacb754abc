#pragma once

#include <QDate>
#include <QString>

// What a tool's version says about it. Versions are read from what the tool prints for
// "--version" (or "-h" for QuickJS), so every reader takes the whole output.

// yt-dlp's date version ("2023.03.04", "2026.10.26.232412" for nightly builds); invalid when the
// output holds none.
QDate resolverReleaseDate(const QString& versionOutput);

// yt-dlp from 2025.11.12 on is the first that reads YouTube with an outside JavaScript runtime;
// older copies fail on every page YouTube serves today.
bool resolverReadsYoutubeToday(const QDate& release);

// A release more than 90 days before today is stale: YouTube has likely changed since.
bool resolverIsStale(const QDate& release, const QDate& today);

// A dotted version ("deno 2.3.1 (stable, ...)", "v22.11.0"): major, minor, patch; all -1 when
// the output holds none.
struct DottedVersion {
    int major = -1;
    int minor = -1;
    int patch = -1;
    bool isValid() const { return major >= 0; }
    bool isAtLeast(int wantedMajor, int wantedMinor) const;
    QString toString() const;
};
DottedVersion dottedVersion(const QString& versionOutput);

// The JavaScript runtimes today's yt-dlp can use, each with its lowest usable version.
enum class JsRuntimeKind { Deno, Node, QuickJs };

// Whether a runtime's version output shows a version yt-dlp can use: Deno 2.3, Node 22,
// QuickJS 2023-12-09 or newer.
bool jsRuntimeQualifies(JsRuntimeKind kind, const QString& versionOutput);

// The name yt-dlp's --js-runtimes knows the runtime by ("deno", "node", "quickjs").
QString jsRuntimeOptionName(JsRuntimeKind kind);
