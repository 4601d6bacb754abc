/*
 * Turns a row's RunStatus into its text in the chosen language, with an English text when no
 * translation is found, and decides how a row that reached transcoding ends.
 */
#include "core/conversion/runstatus.h"

#include "core/language/textlookup.h"

namespace {
// 5001 is the smallest size accepted, so an output of 5000 bytes or fewer counts as no real
// conversion.
constexpr qint64 smallestOutput = 5001;
}

QString runStatusText(const TextLookup& texts, RunStatus status, const QString& transcodeError)
{
    switch (status) {
    case RunStatus::Downloading:
        return texts.text(QStringLiteral("sMex4"), QStringLiteral("Downloading..."));
    case RunStatus::WebsiteNotSupported:
        return texts.text(QStringLiteral("sMex5"), QStringLiteral("Error: Website not supported"));
    case RunStatus::CannotDownload:
        return texts.text(QStringLiteral("sMex6"), QStringLiteral("Error: Cannot download this video"));
    case RunStatus::Stopped:
        return texts.text(QStringLiteral("sMex7"), QStringLiteral("Stopped"));
    case RunStatus::Converting:
        return texts.text(QStringLiteral("sMex13"), QStringLiteral("Converting... Please wait..."));
    case RunStatus::TranscodeFailed:
        // The translated prefix and the transcoder's message are joined by a space, giving for
        // example "Error: DURATION_EMPTY".
        return texts.text(QStringLiteral("sMex8"), QStringLiteral("Error:")) + u' ' + transcodeError;
    case RunStatus::Completed:
        return texts.text(QStringLiteral("sMex9"), QStringLiteral("Completed!"));
    case RunStatus::ConvertedBefore:
        return texts.text(QStringLiteral("sSkip1"), QStringLiteral("Converted before"));
    }
    // Reached only for a value outside the listed cases, which gets an empty text.
    return {};
}

RunStatus decideRowOutcome(bool stopRequested, const QString& transcodeError, qint64 outputSize)
{
    // A stop is checked first, so an error caused by ending the transcoder still shows the row as
    // stopped.
    if (stopRequested)
        return RunStatus::Stopped;
    if (!transcodeError.isEmpty())
        return RunStatus::TranscodeFailed;
    // An outputSize of -1 (no file) falls here too: 5000 bytes gives CannotDownload, while 5001
    // gives Completed.
    if (outputSize < smallestOutput)
        return RunStatus::CannotDownload;
    return RunStatus::Completed;
}
