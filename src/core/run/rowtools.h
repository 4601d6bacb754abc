#pragma once

#include "core/music/trackinfo.h"
#include "core/resolve/resolvedmedia.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class PartialOutput;

// The tools a row of a batch run drives, as the run sees them: what it starts, what it stops and
// what it hears back. The real ones run yt-dlp, HTTP, ffmpeg and TagLib (MediaResolver,
// MediaDownload, TranscoderRun, ThumbnailCover, BackgroundTagger); the scheduler's tests put
// stand-ins in their place that finish, fail or hang when told, so every order of events is
// tried in milliseconds.

// Asks for the media addresses of several video pages in one go.
class PageResolver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // How many pages one start may take.
    virtual int pagesPerRun() const = 0;
    virtual void start(const QStringList& pageAddresses) = 0;
    // The pages not answered yet are reported with ok false.
    virtual void stop() = 0;

Q_SIGNALS:
    // Once for every page of a start, in any order.
    void resolved(const QString& pageAddress, const ResolvedMedia& media);
    // After the last resolved() of a start.
    void finished();
};

// Fetches one media file into a file.
class MediaFetcher : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using QObject::QObject;

    virtual void start(const QUrl& address, const Headers& headers, const QString& destination) = 0;
    virtual void stop() = 0;
    // Goes on from the last byte written after addressRefused(), at a new address.
    virtual void resume(const QUrl& address, const Headers& headers) = 0;

Q_SIGNALS:
    // The address was refused (HTTP 403); resume() or stop() follows.
    void addressRefused();
    // Where the progress bar stands; maximum 0 while the size is unknown.
    void progressChanged(qint64 position, qint64 maximum);
    // The bytes received so far and the media's full size (0 while unknown), at the moments the
    // row shows them: fewer than progressChanged(), which moves the bar at every read.
    void bytesCounted(qint64 received, qint64 totalSize);
    // Exactly once per start, after start() and stop() have returned.
    void finished(bool ok, const QString& failure);
};

// One run of the transcoder.
class MediaTranscoder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(const QStringList& arguments) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // The input's length in whole seconds.
    void durationKnown(int seconds);
    // The media time transcoded so far, in whole seconds.
    void progress(int seconds);
    // Exactly once per start; empty when no failure was found.
    void finished(const QString& transcodeError);
};

// Makes a row's cover picture out of the video's thumbnail while its media downloads. A picture
// that cannot be had is no failure: the file is then written without one.
class CoverFetcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Anything it writes goes into workingFolder.
    virtual void start(const QUrl& thumbnail, const QString& workingFolder) = 0;
    // finished() follows without a picture.
    virtual void stop() = 0;

Q_SIGNALS:
    // Exactly once per start, after start() has returned: the cover as JPEG, empty when none.
    void finished(const QByteArray& jpeg);
};

// Writes the tags of a finished file. The file is kept while the writing goes on, even when the
// row is dropped meanwhile, so it is never deleted under the writer.
class FileTagger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(std::shared_ptr<PartialOutput> file, const TrackInfo& track, const QByteArray& cover) = 0;

Q_SIGNALS:
    // Exactly once per start, after start() has returned; empty when the file is done (tagged,
    // or of a format without tags), else what went wrong.
    void finished(const QString& failure);
};

// Makes a row's tools when the run needs them.
class RowToolFactory {
public:
    virtual ~RowToolFactory() = default;

    // A resolver working in folder (anything it writes goes with the folder).
    virtual std::unique_ptr<PageResolver> makeResolver(const QString& workingFolder) = 0;
    virtual std::unique_ptr<MediaFetcher> makeMediaFetcher() = 0;
    // A transcoder that writes everything it prints to logPath.
    virtual std::unique_ptr<MediaTranscoder> makeTranscoder(const QString& logPath) = 0;
    virtual std::unique_ptr<CoverFetcher> makeCoverFetcher() = 0;
    virtual std::unique_ptr<FileTagger> makeTagger() = 0;
};
