#pragma once

#include "core/music/trackinfo.h"
#include "core/run/rowtools.h"
#include "core/settings/encodersettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class PartialOutput;

// What one row's conversion works with, read when the row reaches it.
struct RowConversionPlan {
    EncoderSettings encoder;
    QString mediaPath;
    // The transcoder's logs: the encode's, and the loudness measuring pass's.
    QString logPath;
    QString measuringLogPath;
    TrackInfo track;
};

// The conversion of one row, shown as "Converting... Please wait...": the loudness measuring
// pass when the loudness is normalised, the encode into the partial output, then the tags and
// cover written into it. The run moves the file into place only after all of that. The progress
// runs over both passes as one: the duration reported is the input's times the passes.
class RowConversion final : public QObject {
    Q_OBJECT
public:
    RowConversion(RowToolFactory& tools, RowConversionPlan plan, std::shared_ptr<PartialOutput> output,
        QObject* parent = nullptr);

    void start();
    // Ends the transcoder at once; tags being written are let finish (a matter of milliseconds).
    void stop();
    // The cover is on its way: the tags wait for setCover(). Before start().
    void expectCover() { m_coverPending = true; }
    // The cover when it has come (empty: none; embedded only when the settings say so).
    void setCover(const QByteArray& jpeg);

Q_SIGNALS:
    void durationKnown(int seconds);
    void progress(int seconds);
    // Exactly once, after start() and stop() have returned: the transcoder's error, or when the
    // tags could not be written, the tag writer's message.
    void finished(const QString& transcodeError, const QString& taggingFailure);

private:
    enum class Pass { Measuring, Encoding };

    void startTranscoder(Pass pass, const QString& logPath, const QStringList& arguments);
    void transcoderFinished(const QString& transcodeError);
    QString measuredLoudnessFilter() const;
    void tagWhenCoverIsIn();
    void startTagging();
    void finish(const QString& transcodeError, const QString& taggingFailure);

    RowToolFactory& m_tools;
    RowConversionPlan m_plan;
    std::shared_ptr<PartialOutput> m_output;
    std::unique_ptr<MediaTranscoder> m_transcoder;
    std::unique_ptr<FileTagger> m_tagger;
    Pass m_pass = Pass::Encoding;
    int m_duration = 0;
    QByteArray m_cover;
    bool m_coverPending = false;
    bool m_waitingForCover = false;
    bool m_stopped = false;
    bool m_finished = false;
};
