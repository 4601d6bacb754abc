/*
 * Decides how a row that reached transcoding ends, and removes the row's unfinished output, giving
 * a message when it could not be deleted.
 */
#include "core/run/rowoutcome.h"

#include "core/history/outputfile.h"
#include "core/language/textlookup.h"

#include <QDir>

namespace {
constexpr qint64 smallestOutput = 5001;
}

RowStage decideRowOutcome(bool stopRequested, const QString& transcodeError, qint64 outputSize)
{
    if (stopRequested)
        return RowStage::stopped();
    if (!transcodeError.isEmpty())
        return RowStage::failed(RowStage::Failure::TranscodeFailed, {}, transcodeError);
    // Example: 5000 bytes fails as too small, while 5001 bytes completes.
    if (outputSize < smallestOutput)
        return RowStage::failed(RowStage::Failure::OutputTooSmall);
    return RowStage::completed();
}

QString discardPartial(PartialOutput& partial, const TextLookup& texts)
{
    const QString path = QDir::toNativeSeparators(partial.path());
    // On success the empty result tells the caller there is nothing to add to the row's details.
    if (partial.discard())
        return {};
    return withPlaceholder(texts.text(QStringLiteral("sPartialLeft"),
                               QStringLiteral("The unfinished file %S could not be deleted:")),
               path)
        + u' ' + partial.errorString();
}
