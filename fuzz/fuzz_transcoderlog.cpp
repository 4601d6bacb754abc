// The transcoder's log, cut into pieces anywhere: no overflow, no crash, and the same findings
// as when it is read whole.
#include "core/transcode/transcoderlog.h"
#include "core/transcode/transcoderlogreader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray log(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TranscoderLogReader whole;
    whole.take(log);
    TranscoderLogReader pieces;
    // The first byte picks the piece size, 1 to 13: a first byte of 27 gives 27 % 13 = 1, plus 1,
    // so 2 bytes a piece.
    const qsizetype step = size > 0 ? 1 + data[0] % 13 : 1;
    for (qsizetype i = 0; i < log.size(); i += step)
        pieces.take(log.mid(i, step));
    // A reader fed pieces must agree with one fed the whole log on every finding.
    if (whole.hasDurationLine() != pieces.hasDurationLine() || whole.durationText() != pieces.durationText()
        || whole.errorLine() != pieces.errorLine() || whole.progressSeconds() != pieces.progressSeconds())
        std::abort();
    // finish comes only after the comparison, so the calls after it are checked only for crashes.
    whole.finish();
    (void)whole.progressSeconds();
    (void)timeTextToSecondsOrNothing(whole.durationText());
    const QString text = QString::fromUtf8(log);
    (void)latestProgressSeconds(text);
    (void)timeTextToSecondsOrNothing(text);
    return 0;
}
