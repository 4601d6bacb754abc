#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>

// How far a step of a row has come: bytes while downloading, seconds of media while converting.
// total 0: not known (yet).
struct RowProgress {
    qint64 done = 0;
    qint64 total = 0;

    bool operator==(const RowProgress&) const = default;
};

// Where a row of the job list stands. The list shows it as a status text (see rowstagetext.h)
// and hands it out whole to whoever draws more of it than words, a progress bar for instance.
struct RowStage {
    enum class Kind {
        Ready, // added, or waiting for its turn in a run
        Resolving, // the resolver is asked for the media address
        // The resolver failed as an out-of-date one does: the row is resolved once more when the
        // tools update it started has brought a new copy.
        WaitingForToolsUpdate,
        // YouTube limits requests: no resolver run starts before waitsUntil.
        WaitingForRateLimit,
        // The media may be fetched only from a given moment on: the download waits for it.
        WaitingForMedia,
        Downloading, // the media comes in
        Converting, // the transcoder runs
        Completed,
        Stopped, // Stop or the close command ended the row
        // Converted before to this format into this folder, its file still there: nothing done.
        ConvertedBefore,
        Failed,
    };
    // Why a row failed; each reason has words of its own.
    enum class Failure {
        None,
        WebsiteNotSupported, // the address is not one of the video service's
        CannotDownload, // no media
        OutputTooSmall, // an output too small to be a real conversion
        TranscodeFailed, // the transcoder's failure, or the output could not be written
    };

    Kind kind = Kind::Ready;
    // Downloading and Converting: nothing before the first count.
    std::optional<RowProgress> progress;
    Failure failure = Failure::None;
    // TranscodeFailed: the failure in the transcoder's own words, shown after "Error:".
    QString message;
    // What more there is to say, the row's tooltip: why it failed, where the file converted before
    // is, an unfinished file that could not be deleted.
    QString details;
    // WaitingForRateLimit: when the wait ends.
    QDateTime waitsUntil;
    // Completed: the file the row made, for opening it or its folder from the list.
    QString file;

    static RowStage ready();
    static RowStage resolving();
    static RowStage waitingForToolsUpdate();
    static RowStage waitingForRateLimit(const QDateTime& until);
    static RowStage waitingForMedia();
    static RowStage downloading(std::optional<RowProgress> progress = std::nullopt);
    static RowStage converting(std::optional<RowProgress> progress = std::nullopt);
    static RowStage completed(const QString& file = {});
    static RowStage stopped();
    static RowStage convertedBefore(const QString& earlierFile);
    static RowStage failed(Failure failure, const QString& details = {}, const QString& message = {});

    bool operator==(const RowStage&) const = default;
};

Q_DECLARE_METATYPE(RowStage)

// Downloading (waiting for the media included) or converting.
bool isAtWork(const RowStage& stage);
// Whole percent of the step the row is at work on, or -1 when it is not at work or the step's
// total is not known.
int stagePercent(const RowStage& stage);
// next is earlier with only a newer count: the same stage, counted before already.
bool isFurtherCount(const RowStage& earlier, const RowStage& next);
