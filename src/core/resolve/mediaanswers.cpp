/*
 * Turns what the resolver printed into ResolvedMedia values and matches them to pages. Both answer
 * readers end in checked(), which keeps an address only if it is an http or https URL with a host
 * and otherwise drops the headers as well.
 */
#include "core/resolve/mediaanswers.h"

#include "core/joblist/addressforms.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

bool isSafeHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

bool isDownloadableAddress(const QString& address)
{
    // StrictMode makes a malformed address invalid instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}

ResolvedMedia checked(ResolvedMedia media)
{
    media.ok = isDownloadableAddress(media.address);
    if (!media.ok) {
        media.address.clear();
        media.headers.clear();
    }
    return media;
}

QString pageIdOf(const QString& pageAddress)
{
    const QUrl url(pageAddress);
    const QString id = videoIdOf(url);
    return id.isEmpty() ? url.fileName() : id;
}

} // namespace

QList<QByteArray> nonEmptyLines(const QByteArray& output)
{
    QList<QByteArray> lines;
    // Splitting on LF and then trimming also strips the CR of a CR LF end.
    for (const QByteArray& line : output.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

ResolvedMedia readJsonAnswer(const QByteArray& line, QString& page)
{
    ResolvedMedia media;
    // A line that is no JSON object gives an empty object, so the address is empty and checked()
    // marks the answer not ok; a missing available_at gives 0.
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    page = answer.value(u"original_url").toString();
    media.availableAt = static_cast<qint64>(answer.value(u"available_at").toDouble());
    media.address = answer.value(u"url").toString();
    media.trackFields = resolverTrackFields(answer);
    const QJsonObject headers = answer.value(u"http_headers").toObject();
    for (auto header = headers.constBegin(); header != headers.constEnd(); ++header) {
        const QByteArray name = header.key().toUtf8();
        const QByteArray value = header.value().toString().toUtf8();
        if (!name.isEmpty() && isSafeHeaderText(name) && isSafeHeaderText(value))
            media.headers.append({ name, value });
    }
    return checked(media);
}

ResolvedMedia readBareAnswer(const QList<QByteArray>& lines)
{
    ResolvedMedia media;
    // Two or more lines leave the address empty, so the answer is not ok.
    if (lines.size() == 1)
        media.address = QString::fromLocal8Bit(lines.constFirst());
    return checked(media);
}

QString answeredPage(const QStringList& pending, const QString& namedPage)
{
    if (namedPage.isEmpty())
        return {};
    if (pending.contains(namedPage))
        return namedPage;
    const QUrl wanted(namedPage);
    for (const QString& page : pending) {
        if (QUrl(page).matches(wanted, QUrl::NormalizePathSegments | QUrl::StripTrailingSlash))
            return page;
    }
    return {};
}

QString errorLineAbout(const QList<QByteArray>& errorLines, const QString& pageAddress)
{
    const QByteArray id = pageIdOf(pageAddress).toUtf8();
    if (id.isEmpty())
        return {};
    // Goes from the newest line back, so the last matching line wins; the id is matched as a plain
    // substring.
    for (auto line = errorLines.crbegin(); line != errorLines.crend(); ++line) {
        if (line->startsWith("ERROR:") && line->contains(id))
            return QString::fromLocal8Bit(*line);
    }
    return {};
}
