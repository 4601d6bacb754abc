/*
 * Maps each row stage to a StageWording: a language-pack key with its English default, an optional
 * value for the text's placeholder, and a literal tail. Several waiting kinds share the
 * downloading wording. A running download shows only a literal percentage, which is never
 * translated. wordingText() looks the key up, fills the placeholder and appends the literal.
 */
#include "core/joblist/rowstagetext.h"

#include "core/language/textlookup.h"
#include "core/platform/texthelpers.h"

#include <QLocale>

#include <algorithm>

namespace {

StageWording packText(const QString& key, const QString& englishText)
{
    return { key, englishText, {}, {} };
}

StageWording downloadingWording()
{
    return packText(QStringLiteral("sMex4"), QStringLiteral("Downloading..."));
}

StageWording failureWording(const RowStage& stage)
{
    switch (stage.failure) {
    case RowStage::Failure::WebsiteNotSupported:
        return packText(QStringLiteral("sMex5"), QStringLiteral("Error: Website not supported"));
    case RowStage::Failure::None:
    case RowStage::Failure::CannotDownload:
    case RowStage::Failure::OutputTooSmall:
        // Failure::None lands here too, so a Failed stage without a reason still reads as an
        // error.
        return packText(QStringLiteral("sMex6"), QStringLiteral("Error: Cannot download this video"));
    case RowStage::Failure::TranscodeFailed:
        // The key gives only the translated prefix; the transcoder's own message follows as the
        // literal, after a space.
        return { QStringLiteral("sMex8"), QStringLiteral("Error:"), {}, u' ' + stage.message };
    }
    // Reached only for a value outside the enum: an empty wording.
    return {};
}

} // namespace

StageWording stageWording(const RowStage& stage)
{
    switch (stage.kind) {
    case RowStage::Kind::Ready:
        return packText(QStringLiteral("sMex1"), QStringLiteral("Ready..."));
    case RowStage::Kind::Resolving:
    case RowStage::Kind::WaitingForToolsUpdate:
    case RowStage::Kind::WaitingForMedia:
        return downloadingWording();
    case RowStage::Kind::WaitingForRateLimit:
        return { QStringLiteral("sWait1"), QStringLiteral("Waiting: YouTube limits requests (until %S)"),
            QLocale().toString(stage.waitsUntil.time(), QLocale::ShortFormat), {} };
    case RowStage::Kind::Downloading:
        if (!stage.progress)
            return downloadingWording();
        // No key: the percentage is the same in every language, so wordingText() returns it as it
        // stands.
        return { {}, {}, {}, downloadPercentText(stage.progress->done, stage.progress->total) };
    case RowStage::Kind::Converting:
        return packText(QStringLiteral("sMex13"), QStringLiteral("Converting... Please wait..."));
    case RowStage::Kind::Completed:
        return packText(QStringLiteral("sMex9"), QStringLiteral("Completed!"));
    case RowStage::Kind::Stopped:
        return packText(QStringLiteral("sMex7"), QStringLiteral("Stopped"));
    case RowStage::Kind::ConvertedBefore:
        return packText(QStringLiteral("sSkip1"), QStringLiteral("Converted before"));
    case RowStage::Kind::Failed:
        return failureWording(stage);
    }
    return {};
}

QString wordingText(const StageWording& wording, const TextLookup& texts)
{
    // With no key, only the literal is shown and no lookup happens.
    if (wording.key.isEmpty())
        return wording.literal;
    QString text = texts.text(wording.key, wording.englishText);
    if (!wording.placeholderValue.isEmpty())
        text = withPlaceholder(text, wording.placeholderValue);
    return text + wording.literal;
}

QString downloadPercentText(qint64 received, qint64 totalSize)
{
    // received is capped at totalSize, so more bytes than announced reads as 100%.
    const qint64 at = std::min(received, totalSize);
    if (totalSize <= 0 || at <= 0)
        return QStringLiteral("0%");
    if (at == totalSize)
        return QStringLiteral("100%");
    // Truncated rather than rounded: 2999999 of 10000000 bytes shows 29%.
    const auto percent = static_cast<qint64>(100.0 / static_cast<double>(totalSize) * static_cast<double>(at));
    return QString::number(percent) + QStringLiteral("% [ ") + formatByteSize(received) + QStringLiteral(" / ")
        + formatByteSize(totalSize) + QStringLiteral(" ]");
}
