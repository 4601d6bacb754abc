#pragma once

#include "core/joblist/rowstage.h"

#include <QString>

class TextLookup;

// The words a stage shows in the status column: a text of the language pack (its key and the
// English default) with what fills its "%S", then a part that is the same in every language.
// Any of them may be empty.
struct StageWording {
    QString key;
    QString englishText;
    QString placeholderValue;
    QString literal;

    bool operator==(const StageWording&) const = default;
};

// "Ready...", "Downloading..." (resolving, waiting for a tools update or for the media, and
// downloading before the first count), "Waiting: YouTube limits requests (until 14:05)" in the
// locale's short clock time, the download's percentage ("0%", "30% [ 2.86 MB / 9.54 MB ]",
// "100%"), "Converting... Please wait..." whatever the seconds, the endings ("Converted before"
// among them; an output too small reads as a video that cannot be downloaded), "Error: " and the
// transcoder's failure.
StageWording stageWording(const RowStage& stage);

// The wording in the pack in force.
QString wordingText(const StageWording& wording, const TextLookup& texts);

inline QString rowStageText(const RowStage& stage, const TextLookup& texts)
{
    return wordingText(stageWording(stage), texts);
}

// received bytes of totalSize: "0%" before anything is known or received, "100%" at the end
// (or beyond), otherwise the whole percent and both sizes.
QString downloadPercentText(qint64 received, qint64 totalSize);
