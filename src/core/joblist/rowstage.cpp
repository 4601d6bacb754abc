/*
 * Builds RowStage values through named constructors, each setting the kind and the one field that
 * kind uses, and derives the progress figures the list draws. isAtWork() picks the three stages
 * that carry a running count, and stagePercent() turns that count into a whole percent.
 * isFurtherCount() tells whether a new stage differs from the last only by its count.
 */
#include "core/joblist/rowstage.h"

#include <algorithm>

namespace {

RowStage stageOf(RowStage::Kind kind, std::optional<RowProgress> progress = std::nullopt)
{
    RowStage stage;
    stage.kind = kind;
    stage.progress = progress;
    return stage;
}

} // namespace

RowStage RowStage::ready()
{
    return stageOf(Kind::Ready);
}

RowStage RowStage::resolving()
{
    return stageOf(Kind::Resolving);
}

RowStage RowStage::waitingForToolsUpdate()
{
    return stageOf(Kind::WaitingForToolsUpdate);
}

RowStage RowStage::waitingForRateLimit(const QDateTime& until)
{
    RowStage stage = stageOf(Kind::WaitingForRateLimit);
    stage.waitsUntil = until;
    return stage;
}

RowStage RowStage::waitingForMedia()
{
    return stageOf(Kind::WaitingForMedia);
}

RowStage RowStage::downloading(std::optional<RowProgress> progress)
{
    return stageOf(Kind::Downloading, progress);
}

RowStage RowStage::converting(std::optional<RowProgress> progress)
{
    return stageOf(Kind::Converting, progress);
}

RowStage RowStage::completed(const QString& file)
{
    RowStage stage = stageOf(Kind::Completed);
    stage.file = file;
    return stage;
}

RowStage RowStage::stopped()
{
    return stageOf(Kind::Stopped);
}

RowStage RowStage::convertedBefore(const QString& earlierFile)
{
    RowStage stage = stageOf(Kind::ConvertedBefore);
    stage.details = earlierFile;
    return stage;
}

RowStage RowStage::failed(Failure failure, const QString& details, const QString& message)
{
    RowStage stage = stageOf(Kind::Failed);
    stage.failure = failure;
    stage.details = details;
    stage.message = message;
    return stage;
}

bool isAtWork(const RowStage& stage)
{
    return stage.kind == RowStage::Kind::WaitingForMedia || stage.kind == RowStage::Kind::Downloading
        || stage.kind == RowStage::Kind::Converting;
}

int stagePercent(const RowStage& stage)
{
    // A total of 0 means unknown, so -1 also covers a download whose size has not been reported.
    if (!isAtWork(stage) || !stage.progress || stage.progress->total <= 0)
        return -1;
    // Integer division, then clamped: 300 done of 1000 gives 30, and done beyond total still reads
    // 100.
    return static_cast<int>(std::clamp<qint64>(stage.progress->done * 100 / stage.progress->total, 0, 100));
}

bool isFurtherCount(const RowStage& earlier, const RowStage& next)
{
    // Without a count on both sides, the change is treated as a new stage, never as a further
    // count.
    if (!earlier.progress || !next.progress)
        return false;
    // Copying the earlier count into next and comparing whole stages checks every other field at
    // once.
    RowStage withEarlierCount = next;
    withEarlierCount.progress = earlier.progress;
    return withEarlierCount == earlier;
}
