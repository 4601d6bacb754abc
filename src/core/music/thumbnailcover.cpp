/*
 * Fetches a row's thumbnail into the working folder, has CoverArtMaker cut it into cover.jpg
 * there, and emits finished with that JPEG's bytes, or an empty array when either step fails or
 * stop() came first. The steps are chained by signals: thumbnailFetched starts the maker and
 * coverMade reads the file. Both handlers check m_stopped, so a stop that lands between the steps
 * still ends without a picture.
 */
#include "core/music/thumbnailcover.h"

#include "core/download/thumbnailfetch.h"
#include "core/music/coverart.h"

#include <QDir>
#include <QFile>

ThumbnailCover::ThumbnailCover(QNetworkAccessManager& network, QString transcoderPath, QObject* parent)
    : CoverFetcher(parent)
    , m_fetch(new ThumbnailFetch(network, this))
    , m_maker(new CoverArtMaker(std::move(transcoderPath), this))
{
    connect(m_fetch, &ThumbnailFetch::finished, this, &ThumbnailCover::thumbnailFetched);
    connect(m_maker, &CoverArtMaker::finished, this, &ThumbnailCover::coverMade);
}

void ThumbnailCover::start(const QUrl& thumbnail, const QString& workingFolder)
{
    m_stopped = false;
    m_picturePath = QDir(workingFolder).filePath(QStringLiteral("thumbnail"));
    m_jpegPath = QDir(workingFolder).filePath(QStringLiteral("cover.jpg"));
    m_fetch->start(thumbnail, m_picturePath);
}

void ThumbnailCover::stop()
{
    m_stopped = true;
    if (m_fetch->isRunning())
        m_fetch->stop();
    else if (m_maker->isRunning())
        m_maker->stop();
}

void ThumbnailCover::thumbnailFetched(const ThumbnailFetchResult& result)
{
    // A stop that came while the fetch was ending is honoured here, before ffmpeg is started.
    if (!result.fetched() || m_stopped) {
        Q_EMIT finished({});
        return;
    }
    m_maker->start(m_picturePath, m_jpegPath);
}

void ThumbnailCover::coverMade(const CoverArtResult& result)
{
    QFile jpeg(m_jpegPath);
    // A cover of at most 720 x 720 is some tens of kilobytes: read at once.
    Q_EMIT finished(result.made() && !m_stopped && jpeg.open(QIODevice::ReadOnly) ? jpeg.readAll() : QByteArray());
}
