/*
 * Decides how a converted row ended: a stop comes before a transcoder error, and an outputSize
 * below 5001 counts as a failed download.
 */
#include "core/run/runstatus.h"

namespace {
constexpr qint64 smallestOutput = 5001;
}

RowStage decideRowOutcome(bool stopRequested, const QString& transcodeError, qint64 outputSize)
{
    if (stopRequested)
        return RowStage::stopped();
    if (!transcodeError.isEmpty())
        return RowStage::failed(RowStage::Failure::TranscodeFailed, {}, transcodeError);
    if (outputSize < smallestOutput)
        return RowStage::failed(RowStage::Failure::CannotDownload);
    return RowStage::completed();
}
