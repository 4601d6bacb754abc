/*
 * Turns the user's cookie choice into resolver options, scrubs resolver output of anything that
 * shows where the cookies are kept, and makes the private per-run copy of a cookies file.
 * withoutCookieDetails replaces only the path its own source names, so it must be given the source
 * whose path the resolver text might contain.
 */
#include "core/tools/resolvercookies.h"

#include "core/platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

QStringList cookieArguments(const CookieSource& source, bool resolverIsYoutubeDl)
{
    switch (source.kind) {
    case CookieSource::Kind::Browser:
        // youtube-dl has no browser option, so a browser choice gives it no cookie options at all.
        if (resolverIsYoutubeDl)
            return {};
        return { QStringLiteral("--cookies-from-browser"), source.browser };
    case CookieSource::Kind::File:
        return { QStringLiteral("--cookies"), source.file };
    case CookieSource::Kind::None:
        break;
    }
    return {};
}

QString withoutCookieDetails(const QString& resolverText, const CookieSource& source)
{
    // With no cookie choice, or no text, nothing is dropped or replaced.
    if (!source.isSet() || resolverText.isEmpty())
        return resolverText;
    // yt-dlp's lines about the cookie store name its folder: "could not find firefox cookies
    // database in /home/...", "Extracting cookies from: /home/.../cookies.sqlite".
    static const QRegularExpression storeLine(QStringLiteral("cookie[s]? (database|file|store|jar)|cookies from"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList kept;
    for (const QString& line : resolverText.split(u'\n')) {
        if (!storeLine.match(line).hasMatch())
            kept.append(line);
    }
    QString text = kept.join(u'\n');
    // The path is replaced in three spellings: as stored, with native separators, and with each
    // backslash doubled. For example, "C:/x/c.txt" on Windows also becomes "C:\x\c.txt" and
    // "C:\\x\\c.txt".
    if (source.kind == CookieSource::Kind::File && !source.file.isEmpty()) {
        const QString placeholder = QStringLiteral("cookies.txt");
        text.replace(source.file, placeholder);
        const QString native = QDir::toNativeSeparators(source.file);
        text.replace(native, placeholder);
        // Python's repr of a Windows path doubles its backslashes.
        text.replace(QString(native).replace(u'\\', QStringLiteral("\\\\")), placeholder);
    }
    return text;
}

RunCookies privateCookies(const CookieSource& user, const QString& folder)
{
    // Only a file choice is copied; a browser or no choice passes through with no refusal.
    if (user.kind != CookieSource::Kind::File)
        return { user, {} };
    const QString name = cookieSourceName(user);
    if (folder.isEmpty())
        return { {}, QStringLiteral("%1 could not be copied: there is no private folder for it").arg(name) };
    // The read is capped at cookiesFileAtMost, so an oversized file is refused before any of it is
    // copied. With the 16 MiB cap the refusal reads "... is larger than 16 MiB".
    const RegularFileContents file = readRegularFile(user.file, cookiesFileAtMost);
    switch (file.outcome) {
    case RegularFileContents::Outcome::Read:
        break;
    case RegularFileContents::Outcome::Missing:
        return { {}, QStringLiteral("%1 could not be found").arg(name) };
    case RegularFileContents::Outcome::NotRegular:
        return { {}, QStringLiteral("%1 is not a regular file").arg(name) };
    case RegularFileContents::Outcome::TooLarge:
        return { {}, QStringLiteral("%1 is larger than %2 MiB").arg(name).arg(cookiesFileAtMost / (1024 * 1024)) };
    case RegularFileContents::Outcome::Failed:
        return { {}, QStringLiteral("%1 could not be read: %2").arg(name, file.error) };
    }
    CookieSource copy = user;
    copy.file = folder + QStringLiteral("/cookies.txt");
    QFile target(copy.file);
    // NewOnly makes the open fail when folder already holds cookies.txt, so a second copy into the
    // same folder is refused rather than overwritten. Permissions are narrowed to the owner, and a
    // short write or a failed flush also refuses.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || target.write(file.contents) != file.contents.size() || !target.flush()) {
        return { {}, QStringLiteral("%1 could not be copied: %2").arg(name, target.errorString()) };
    }
    return { copy, {} };
}
