#include "core/tools/resolvercookies.h"

#include <QDir>
#include <QRegularExpression>

QStringList cookieArguments(const CookieSource& source, bool resolverIsYoutubeDl)
{
    switch (source.kind) {
    case CookieSource::Kind::Browser:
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
