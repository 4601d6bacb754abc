#pragma once

#include "core/history/outputfile.h"
#include "core/joblist/rowstage.h"
#include "core/platform/runtempfolder.h"
#include "core/resolve/resolvedmedia.h"
#include "core/run/rowconversion.h"
#include "core/run/rowstep.h"
#include "core/run/rowtools.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

// One row of a batch run on its way: what it has reached, the tools working for it and the
// private folder they work in. Owned by the run's RowLifecycle. The run's connections to the
// row's tools are made with the row as their context, so they end with the row, and with
// endTools().
struct RowWork final : public QObject {
    RowStep step() const { return m_step; }
    // The job list's row shows the ending: one at a time, once the rows before it have ended.
    bool endShown() const { return m_endShown; }
    // How the row ended: known once it is Finished.
    const std::optional<RowStage>& end() const { return m_end; }
    // Ends every tool at work for the row at once, without hearing from them again; the tools go
    // before the folder they work in.
    void endTools();

    quint64 jobId = 0;
    QString pageAddress;
    QString title;
    // The title as a file name, for the media and the output; known from the download on.
    QString baseName;
    // What the tags are made from, and what they say once the resolver has answered.
    VideoDescription video;
    TrackInfo track;
    ResolvedMedia media;
    // The row's own part of the run's folder: its media file and transcoder log.
    std::unique_ptr<RunTempFolder> folder;
    QString mediaPath;
    std::unique_ptr<MediaFetcher> download;
    // Until the address may first be fetched (the resolver's available_at).
    std::unique_ptr<QTimer> mediaWait;
    // The download's address was refused (403): the resolver is asked once more for this row.
    std::unique_ptr<PageResolver> reresolver;
    QString pendingDetail;
    bool retriedAfterToolsUpdate = false;
    // The resolver run it shared broke down before answering for it: it is resolved once more,
    // in a run of its own, so no other page can spoil it.
    bool resolveAlone = false;
    // Made while the media downloads; the cover stays here if it comes before the conversion.
    std::unique_ptr<CoverFetcher> cover;
    QByteArray coverJpeg;
    std::unique_ptr<RowConversion> conversion;
    // What the transcoder writes until the row completes, and the name it then takes. Shared
    // with the tag writer while it works.
    std::shared_ptr<PartialOutput> partialOutput;
    QString outputPath;
    // The format the row is converted to, read when it reached the transcoder.
    int formatIndex = -1;
    qint64 progressValue = 0;
    qint64 progressMaximum = 0;
    // The stage the row had when the run started, shown again when a wait for YouTube's rate
    // limit no longer holds it back.
    RowStage stageBeforeRun;
    bool showsRateLimitWait = false;

private:
    friend class RowLifecycle;

    RowStep m_step = RowStep::Waiting;
    std::optional<RowStage> m_end;
    bool m_endShown = false;
};
