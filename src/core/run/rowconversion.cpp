/*
 * Runs one row's conversion as a chain of tools, each started when the one before ends: the
 * optional loudness measuring pass, the encode into the shared partial output, then the tag
 * writer. The progress of both transcoder passes is folded into one count. The cover may arrive
 * before or after the encode ends. finish() keeps the finished signal to a single emission,
 * whichever path ends the row.
 */
#include "core/run/rowconversion.h"

#include "core/history/outputfile.h"
#include "core/transcode/loudness.h"
#include "core/transcode/transcodercommand.h"

#include <QFile>

RowConversion::RowConversion(
    RowToolFactory& tools, RowConversionPlan plan, std::shared_ptr<PartialOutput> output, QObject* parent)
    : QObject(parent)
    , m_tools(tools)
    , m_plan(std::move(plan))
    , m_output(std::move(output))
{
}

void RowConversion::start()
{
    // With normalising, the measuring pass runs first and its end starts the encode; otherwise the
    // encode runs alone.
    if (m_plan.encoder.normalizeLoudness)
        startTranscoder(Pass::Measuring, m_plan.measuringLogPath, loudnessMeasuringArguments(m_plan.mediaPath));
    else
        startTranscoder(Pass::Encoding, m_plan.logPath,
            transcoderArguments(m_plan.encoder, m_plan.mediaPath, m_output->path()));
}

void RowConversion::stop()
{
    m_stopped = true;
    // A running transcoder reports its end through transcoderFinished. With no transcoder and the
    // tags waiting for the cover, finish is queued so the signal comes only after stop() returns.
    if (m_transcoder)
        m_transcoder->stop();
    else if (m_waitingForCover)
        QMetaObject::invokeMethod(this, [this] { finish({}, {}); }, Qt::QueuedConnection);
}

void RowConversion::setCover(const QByteArray& jpeg)
{
    // When this comes before the encode ends, clearing m_coverPending lets tagWhenCoverIsIn start
    // the tags at once.
    m_cover = m_plan.encoder.embedCover ? jpeg : QByteArray();
    m_coverPending = false;
    if (m_waitingForCover && !m_stopped) {
        m_waitingForCover = false;
        startTagging();
    }
}

void RowConversion::startTranscoder(Pass pass, const QString& logPath, const QStringList& arguments)
{
    m_pass = pass;
    // Example: a 200-second input with normalising gives passes 2, so durationKnown reports 400,
    // and an encode progress of 50 seconds becomes 1 × 200 + 50 = 250.
    const int passes = m_plan.encoder.normalizeLoudness ? 2 : 1;
    const int passesBefore = pass == Pass::Encoding ? passes - 1 : 0;
    m_transcoder = m_tools.makeTranscoder(logPath);
    connect(m_transcoder.get(), &MediaTranscoder::durationKnown, this, [this, passes](int seconds) {
        m_duration = seconds;
        Q_EMIT durationKnown(seconds * passes);
    });
    connect(m_transcoder.get(), &MediaTranscoder::progress, this,
        [this, passesBefore](int seconds) { Q_EMIT progress(passesBefore * m_duration + seconds); });
    connect(m_transcoder.get(), &MediaTranscoder::finished, this, &RowConversion::transcoderFinished);
    m_transcoder->start(arguments);
}

void RowConversion::transcoderFinished(const QString& transcodeError)
{
    // Released and deleted later, since this runs inside the transcoder's own finished signal.
    m_transcoder.release()->deleteLater();
    if (m_stopped || !transcodeError.isEmpty()) {
        finish(transcodeError, {});
        return;
    }
    if (m_pass == Pass::Measuring) {
        startTranscoder(Pass::Encoding, m_plan.logPath,
            transcoderArguments(m_plan.encoder, m_plan.mediaPath, m_output->path(), measuredLoudnessFilter()));
        return;
    }
    tagWhenCoverIsIn();
}

// The loudness filter for the figures of the measuring pass; none for a silent input, which
// has no loudness to bring anywhere.
QString RowConversion::measuredLoudnessFilter() const
{
    QFile log(m_plan.measuringLogPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // An unreadable or unparseable log also gives no filter, and the encode then goes on without
    // normalising.
    const std::optional<LoudnessMeasurement> measured = parseLoudnessLog(QString::fromUtf8(log.readAll()));
    return measured ? loudnessNormalisingFilter(*measured) : QString();
}

// The cover is fetched while the media downloads; should it still be on its way, the tags
// wait for it (the fetch has its own time limit).
void RowConversion::tagWhenCoverIsIn()
{
    if (m_coverPending) {
        m_waitingForCover = true;
        return;
    }
    startTagging();
}

void RowConversion::startTagging()
{
    m_tagger = m_tools.makeTagger();
    connect(m_tagger.get(), &FileTagger::finished, this, [this](const QString& failure) {
        m_tagger.release()->deleteLater();
        finish({}, failure);
    });
    m_tagger->start(m_output, m_plan.track, m_cover);
}

void RowConversion::finish(const QString& transcodeError, const QString& taggingFailure)
{
    // Keeps the finished signal to one emission, whichever path reaches here first.
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(transcodeError, taggingFailure);
}
