/*
 * Turns a fetched page body into the title a job row shows. fetchVideoTitle hands the body from
 * httpGetText to videoTitleFromPage. That function decodes the body, takes the first capture of
 * the title element and strips file-name characters with cleanVideoTitle. boundedTitle then cuts
 * the result to length. An empty body gives nothing, and a title that cleans to empty gives
 * unknownVideoTitle().
 */
#include "core/joblist/videotitle.h"

#include "core/platform/patternmatch.h"

namespace {

// The page title element ends in " - YouTube"; group 1 is the video's title.
const QString TitlePattern = QStringLiteral("<title>(.+?)\\s\\-\\sYouTube<\\/title>");

} // namespace

QString boundedTitle(const QString& title)
{
    if (title.size() <= longestTitle)
        return title;
    // Example: if unit 999 is the high half of a surrogate pair, keeping 1000 units would split
    // the character, so only 999 are kept.
    const bool pairCut = title.at(longestTitle - 1).isHighSurrogate();
    return title.left(pairCut ? longestTitle - 1 : longestTitle);
}

QString cleanVideoTitle(const QString& title)
{
    // The order matters: "&" and ";" go before "#39", so "&#39;" vanishes whole while other
    // entities keep their names ("&amp;" becomes "amp").
    static const QString removals[] = {
        QStringLiteral("&quot;"),
        QStringLiteral("&"),
        QStringLiteral(":"),
        QStringLiteral("?"),
        QStringLiteral("/"),
        QStringLiteral("`"),
        QStringLiteral("\\"),
        QStringLiteral("+"),
        QStringLiteral("}"),
        QStringLiteral("{"),
        QStringLiteral("!"),
        QStringLiteral(","),
        QStringLiteral(";"),
        QStringLiteral("'"),
        QStringLiteral("@"),
        QStringLiteral("\""),
        QStringLiteral("|"),
        QStringLiteral("#39"),
    };
    QString cleaned = title;
    for (const QString& removal : removals)
        cleaned.remove(removal, Qt::CaseInsensitive);
    return cleaned;
}

std::optional<QString> videoTitleFromPage(const QByteArray& body)
{
    const QString page = QString::fromUtf8(body);
    if (page.isEmpty())
        return std::nullopt;
    // Cleaning runs before the cut, so removed characters do not use up any of the length limit.
    const QString title = boundedTitle(cleanVideoTitle(firstCapture(page, TitlePattern, 1)));
    return title.isEmpty() ? unknownVideoTitle() : title;
}

void fetchVideoTitle(QNetworkAccessManager& network, const QString& address, QObject* context,
    std::function<void(const std::optional<QString>& title)> done, const HttpGetLimits& limits)
{
    // done is moved into the callback, which then owns it; an empty body reaches done as
    // std::nullopt.
    httpGetText(
        network, address, context, [done = std::move(done)](const QByteArray& body) { done(videoTitleFromPage(body)); },
        limits);
}
