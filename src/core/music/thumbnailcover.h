#pragma once

#include "core/run/rowtools.h"

class CoverArtMaker;
class QNetworkAccessManager;
class ThumbnailFetch;
struct CoverArtResult;
struct ThumbnailFetchResult;

// The real cover of a row: the thumbnail fetched over HTTP, then cut square by ffmpeg. Either
// step failing ends it without a picture.
class ThumbnailCover final : public CoverFetcher {
    Q_OBJECT
public:
    ThumbnailCover(QNetworkAccessManager& network, QString transcoderPath, QObject* parent = nullptr);

    void start(const QUrl& thumbnail, const QString& workingFolder) override;
    void stop() override;

private:
    void thumbnailFetched(const ThumbnailFetchResult& result);
    void coverMade(const CoverArtResult& result);

    ThumbnailFetch* m_fetch;
    CoverArtMaker* m_maker;
    QString m_picturePath;
    QString m_jpegPath;
    bool m_stopped = false;
};
