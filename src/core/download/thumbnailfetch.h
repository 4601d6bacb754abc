#pragma once

#include "core/network/httprequest.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// How fetching a video's picture ended. A picture that cannot be had is an ordinary outcome: the
// file is then written without a cover, never failed for it.
enum class ThumbnailFetchOutcome {
    Fetched,
    // Not an http or https address.
    Refused,
    // A network error or an error status.
    Failed,
    // The picture is larger than the size limit.
    TooLarge,
    // The whole fetch took longer than the time limit (a stalled or dripping server).
    TimedOut,
    // The destination could not be written.
    NotWritable,
    // stop() ended it.
    Stopped,
};

struct ThumbnailFetchResult {
    ThumbnailFetchOutcome outcome = ThumbnailFetchOutcome::Fetched;
    // For the others: what went wrong, in a few words.
    QString message;

    bool fetched() const { return outcome == ThumbnailFetchOutcome::Fetched; }
};
Q_DECLARE_METATYPE(ThumbnailFetchResult)

// Fetches one picture over HTTP into a file. The body is held in memory up to the size limit
// (4 MiB: the largest video pictures are a few hundred KiB) and written only when whole, so a
// failed fetch leaves no file behind.
class ThumbnailFetch final : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailFetch(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~ThumbnailFetch() override;

    // Limits, shortened by tests: the largest body taken, and the time the whole fetch may take
    // (20 s).
    void setSizeLimit(qint64 bytes) { m_setup.maxBodyBytes = bytes; }
    void setTimeLimit(int milliseconds);

    // Fetches address into destination, which is replaced when the fetch succeeds. Ignored while
    // a fetch is going on.
    void start(const QUrl& address, const QString& destination);
    // Ends the fetch; finished() follows with Stopped.
    void stop();
    bool isRunning() const { return !m_reply.isNull(); }

Q_SIGNALS:
    // Exactly once per start, always after start() and stop() have returned.
    void finished(const ThumbnailFetchResult& result);

private:
    void readAvailable();
    void replyFinished();
    void end(ThumbnailFetchOutcome outcome, const QString& message);
    void report(const ThumbnailFetchResult& result);
    void dropReply();

    QNetworkAccessManager& m_network;
    // The agent and the size limit of every fetch.
    HttpRequestSetup m_setup;
    QPointer<QNetworkReply> m_reply;
    QString m_destination;
    QByteArray m_body;
    QTimer m_timeLimit;
};
