/*
 * Builds the answer to a tools update in the chosen language, each text looked up by key with an
 * English fallback. Installed and UpToDate hand the version to withPlaceholder along with their
 * text. Stopped and Failed share one opening sentence, followed by a reason picked by problem and
 * any detail set off below.
 */
#include "core/tools/toolupdatemessage.h"

#include "core/language/textlookup.h"

namespace {

// A note (such as why Deno could not be installed) on its own lines below the answer.
QString withDetail(const QString& detail)
{
    // An empty detail adds nothing, so no blank lines trail the answer; detail "HTTP 404" becomes
    // two line breaks then "HTTP 404".
    return detail.isEmpty() ? QString() : QStringLiteral("\n\n") + detail;
}

// Problems are grouped by what they mean to the user: the three signature problems share one text,
// the two checksum problems another.
QString reason(ToolUpdateResult::Problem problem, const TextLookup& texts)
{
    using P = ToolUpdateResult::Problem;
    switch (problem) {
    case P::NotSigned:
    case P::UnknownKey:
    case P::BadSignature:
        return texts.text(QStringLiteral("sTools4"),
            QStringLiteral("The release is not signed by yt-dlp's release key, so it was not installed."));
    case P::NotListed:
    case P::ChecksumMismatch:
        return texts.text(QStringLiteral("sTools5"),
            QStringLiteral("The download does not match its signed checksum, so it was not installed."));
    case P::DoesNotRun:
        return texts.text(
            QStringLiteral("sTools6"), QStringLiteral("The new copy did not start, so it was not installed."));
    case P::CannotInstall:
        return texts.text(QStringLiteral("sTools7"), QStringLiteral("The tools folder cannot be written."));
    case P::AnotherUpdate:
        return texts.text(QStringLiteral("sToolsBusy"),
            QStringLiteral("Try again later: another Quaverly window is updating the tools."));
    // Unreachable and None leave the switch and get the download text after it, as does any value
    // outside the enum.
    case P::Unreachable:
    case P::None:
        break;
    }
    return texts.text(QStringLiteral("sTools8"),
        QStringLiteral("The release could not be downloaded: check your Internet connection or firewall."));
}

} // namespace

QString toolUpdateMessage(const ToolUpdateResult& result, const TextLookup& texts)
{
    switch (result.outcome) {
    case ToolUpdateResult::Outcome::Installed:
        return withPlaceholder(
            texts.text(QStringLiteral("sTools1"), QStringLiteral("yt-dlp %S is installed.")), result.version);
    case ToolUpdateResult::Outcome::UpToDate:
        return withPlaceholder(texts.text(QStringLiteral("sTools2"),
                               QStringLiteral("The YouTube tools are already up to date (yt-dlp %S).")),
            result.version);
    // Both fall through to the shared failure message built after the switch.
    case ToolUpdateResult::Outcome::Stopped:
    case ToolUpdateResult::Outcome::Failed:
        break;
    }
    // One line such as "The YouTube tools could not be updated. The tools folder cannot be
    // written.", then the detail, if any.
    QString message = texts.text(QStringLiteral("sTools3"), QStringLiteral("The YouTube tools could not be updated."))
        + u' ' + reason(result.problem, texts);
    return message + withDetail(result.detail);
}
