#include "core/joblist/rowstage.h"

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

RowStage RowStage::downloading(std::optional<RowProgress> progress)
{
    return stageOf(Kind::Downloading, progress);
}

RowStage RowStage::converting(std::optional<RowProgress> progress)
{
    return stageOf(Kind::Converting, progress);
}

RowStage RowStage::completed()
{
    return stageOf(Kind::Completed);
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
