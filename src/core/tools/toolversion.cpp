/*
 * Reads what tools print for their version and judges it. yt-dlp's date version is checked against
 * a fixed first usable date and a 90-day staleness. Deno and Node get dotted versions with
 * minimums, and QuickJS a dated version. Each reader takes the first match in the whole output and
 * yields an invalid value when there is none.
 */
#include "core/tools/toolversion.h"

#include <QRegularExpression>

QDate resolverReleaseDate(const QString& versionOutput)
{
    // The date must start the text or follow whitespace and be followed by a dot, whitespace or
    // the end, so "2026.10.26.232412" gives 2026-10-26; an impossible month such as 13 gives an
    // invalid QDate.
    static const QRegularExpression pattern(QStringLiteral("(?:^|\\s)(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})(?:[.\\s]|$)"));
    const QRegularExpressionMatch match = pattern.match(versionOutput);
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

bool resolverReadsYoutubeToday(const QDate& release)
{
    // An unreadable version never counts as reading YouTube.
    return release.isValid() && release >= QDate(2025, 11, 12);
}

bool resolverIsStale(const QDate& release, const QDate& today)
{
    // An unreadable version counts as stale, so it is updated; released 2025-01-01, today
    // 2025-04-02 is 91 days, stale, while exactly 90 days is not.
    return !release.isValid() || release.daysTo(today) > 90;
}

bool DottedVersion::isAtLeast(int wantedMajor, int wantedMinor) const
{
    // For 2.3: 2.2 is too old, 3.0 passes because a higher major ignores the minor, and an invalid
    // version (-1) fails.
    return isValid() && (major > wantedMajor || (major == wantedMajor && minor >= wantedMinor));
}

QString DottedVersion::toString() const
{
    return isValid() ? QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch) : QString();
}

DottedVersion dottedVersion(const QString& versionOutput)
{
    // The number must start the text or follow whitespace or "v": "v22.11.0" gives 22.11.0, "deno
    // 2.3.1" gives 2.3.1, and "2.3" gives 2.3.0.
    static const QRegularExpression pattern(QStringLiteral("(?:^|[\\sv])(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = pattern.match(versionOutput);
    if (!match.hasMatch())
        return {};
    return { match.captured(1).toInt(), match.captured(2).toInt(),
        match.captured(3).isEmpty() ? 0 : match.captured(3).toInt() };
}

bool jsRuntimeQualifies(JsRuntimeKind kind, const QString& versionOutput)
{
    switch (kind) {
    case JsRuntimeKind::Deno:
        return dottedVersion(versionOutput).isAtLeast(2, 3);
    case JsRuntimeKind::Node:
        return dottedVersion(versionOutput).isAtLeast(22, 0);
    // "version 2024-01-13" gives 2024-01-13, which is not before 2023-12-09, so it qualifies.
    case JsRuntimeKind::QuickJs: {
        // "QuickJS version 2024-01-13"
        static const QRegularExpression pattern(QStringLiteral("version\\s+(\\d{4})-(\\d{2})-(\\d{2})"));
        const QRegularExpressionMatch match = pattern.match(versionOutput);
        const QDate release = match.hasMatch()
            ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
            : QDate();
        return release.isValid() && release >= QDate(2023, 12, 9);
    }
    }
    // Reached only by a value outside the enum.
    return false;
}

QString jsRuntimeOptionName(JsRuntimeKind kind)
{
    switch (kind) {
    case JsRuntimeKind::Deno:
        return QStringLiteral("deno");
    case JsRuntimeKind::Node:
        return QStringLiteral("node");
    case JsRuntimeKind::QuickJs:
        return QStringLiteral("quickjs");
    }
    return {};
}
