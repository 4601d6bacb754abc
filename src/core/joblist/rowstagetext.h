#pragma once

#include "core/joblist/rowstage.h"

#include <QString>

class TextLookup;

// The words a stage shows in the status column: a text of the language pack (its key and the
// English default), then a part that is the same in every language. Either may be empty.
struct StageWording {
    QString key;
    QString englishText;
    QString literal;

    bool operator==(const StageWording&) const = default;
};

// "Ready...", "Downloading..." (resolving, and downloading before the first count), the
// download's percentage ("0%", "30% [ 2.86 MB / 9.54 MB ]", "100%"), "Converting... Please
// wait..." whatever the seconds, the endings, "Error: " and the transcoder's failure.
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
