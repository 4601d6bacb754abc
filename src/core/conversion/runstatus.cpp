#include "core/conversion/runstatus.h"

#include "core/language/textlookup.h"

namespace {
constexpr qint64 smallestOutput = 5001;
}

QString RunStatusText(const TextLookup& texts, RunStatus status, const QString& transcodeError)
{
    switch (status) {
    case RunStatus::Downloading:
        return texts.SetLanguageVar(QStringLiteral("sMex4"), QStringLiteral("Downloading..."));
    case RunStatus::WebsiteNotSupported:
        return texts.SetLanguageVar(QStringLiteral("sMex5"), QStringLiteral("Error: Website not supported"));
    case RunStatus::CannotDownload:
        return texts.SetLanguageVar(QStringLiteral("sMex6"), QStringLiteral("Error: Cannot download this video"));
    case RunStatus::Stopped:
        return texts.SetLanguageVar(QStringLiteral("sMex7"), QStringLiteral("Stopped"));
    case RunStatus::Converting:
        return texts.SetLanguageVar(QStringLiteral("sMex13"), QStringLiteral("Converting... Please wait..."));
    case RunStatus::TranscodeFailed:
        return texts.SetLanguageVar(QStringLiteral("sMex8"), QStringLiteral("Error:")) + u' ' + transcodeError;
    case RunStatus::Completed:
        return texts.SetLanguageVar(QStringLiteral("sMex9"), QStringLiteral("Completed!"));
    }
    return {};
}

RunStatus DecideRowOutcome(bool stopRequested, const QString& transcodeError, qint64 outputSize)
{
    if (stopRequested)
        return RunStatus::Stopped;
    if (!transcodeError.isEmpty())
        return RunStatus::TranscodeFailed;
    if (outputSize < smallestOutput)
        return RunStatus::CannotDownload;
    return RunStatus::Completed;
}
