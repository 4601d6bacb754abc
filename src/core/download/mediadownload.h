#pragma once

#include "core/download/downloadprogress.h"
#include "core/network/minimumrate.h"
#include "core/run/rowtools.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one media file over HTTP into a file, streaming: the body is written as it arrives and
// never held whole in memory. Media hosts throttle or refuse one long plain request, so the file
// is asked for in Range pieces (10 MiB) while the server answers 206, and read as one plain
// stream when it answers 200. A connection that drops in the middle of the body, or a piece
// that ends short, is resumed from the last byte written, up to three times per piece with
// growing pauses (0.5, 1, 2 s). A server that sends nothing for the stall limit (30 s), an error
// status, a connection that keeps dropping and a file that cannot be written end the transfer
// as a failure and the partial file is deleted.
class MediaDownload final : public MediaFetcher {
    Q_OBJECT
public:
    explicit MediaDownload(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~MediaDownload() override;

    // Limits, shortened by tests.
    void setStallTimeout(int milliseconds);
    void setChunkSize(qint64 bytes);
    // The lowest throughput a transfer may keep (1 KiB/s) over each window (60 s): a server
    // that drips a byte now and then is never silent for the stall limit, yet never finishes.
    void setLowestThroughput(qint64 bytesPerSecond, int windowMilliseconds);
    void setRetryPause(int milliseconds) { m_retryPause = milliseconds; }

    // Fetches address into destination, which is replaced. headers are sent as given (the
    // resolver's); without them the program names itself with the browser agent of its page
    // fetch. Ignored while a transfer is going on.
    void start(const QUrl& address, const Headers& headers, const QString& destination) override;
    // Ends the transfer and deletes the partial file; finished(false) follows.
    void stop() override;
    // While on, the first HTTP 403 of a transfer does not end it: the address has expired or was
    // refused, so addressRefused() is emitted and the transfer waits for resume() with a new one.
    void setWaitForNewAddressOn403(bool on) { m_waitOn403 = on; }
    // Goes on from the last byte written, at a new address with new headers.
    void resume(const QUrl& address, const Headers& headers) override;
    bool isRunning() const { return m_running; }

    // addressRefused(): a 403 answered a piece (see setWaitForNewAddressOn403).
    // bytesCounted(): at the moments DownloadProgress names.
    // finished(): ok, the whole media is in the file; failure, why not in a few words (empty
    // after stop()).

private:
    enum class Answer { Accept, RetryWithoutRange, EndOfData, Refused, Fail };

    void requestNext();
    Answer checkAnswer(QString& failure);
    bool takeAnswer();
    void readAvailable();
    void replyFinished();
    // Asks for the rest of the file again after a drop; false when the retries are used up.
    bool resumeAfterDrop();
    void complete();
    void fail(const QString& failure);
    void finish(bool ok, const QString& failure);
    void dropReply();

    QNetworkAccessManager& m_network;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QByteArray m_buffer;
    QUrl m_address;
    Headers m_headers;
    DownloadProgress m_progress;
    int m_stallTimeout = 30000;
    qint64 m_chunkSize = qint64(10) * 1024 * 1024;
    MinimumRate m_lowestThroughput;
    bool m_running = false;
    bool m_ending = false;
    bool m_useRanges = true;
    bool m_answerTaken = false;
    qint64 m_requestedBytes = 0;
    qint64 m_replyBytes = 0;
    qint64 m_expectedReplyBytes = -1; // -1: the server did not say
    qint64 m_pieceEnd = -1;           // last byte of the piece in flight; -1 between pieces
    int m_retries = 0;                // resumptions of the piece in flight
    int m_retryPause = 500;
    bool m_waitOn403 = false;
    bool m_refusedOnce = false;
};
