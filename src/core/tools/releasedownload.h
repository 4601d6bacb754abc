#pragma once

#include "core/network/httprequest.h"
#include "core/network/minimumrate.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// How long one release file may take. A host that sends one byte every few seconds is never
// silent for the stall limit, yet would hold an update for ever: the lowest rate and the
// deadline end it too.
struct TransferLimits {
    int stallMilliseconds = 30000; // nothing at all arrives for this long
    qint64 lowestBytesPerSecond = 1024; // less than this arrives on average over a window
    int rateWindowMilliseconds = 60000;
    int deadlineMilliseconds = 30 * 60 * 1000; // the whole file, however it arrives
};

// Fetches one file of a tool release, into memory or streamed into a file. Only addresses that
// releaseAddressAllowed() accepts are asked for or followed: a redirect to plain http ends the
// transfer. A body larger than the limit, an error status, a dropped connection and a server
// that breaks the transfer limits end it as a failure; a file being written is then deleted.
class ReleaseDownload final : public QObject {
    Q_OBJECT
public:
    ReleaseDownload(QNetworkAccessManager& network, QUrl base, QObject* parent = nullptr);
    ~ReleaseDownload() override;

    // For the transfers started from now on.
    void setLimits(const TransferLimits& limits) { m_limits = limits; }

    // destination empty: the body is kept in memory (body()). Ignored while a transfer runs.
    void start(const QUrl& address, const QString& destination, qint64 maxBytes);
    // Ends the transfer; finished(false, {}) follows.
    void stop();
    QByteArray body() const { return m_body; }

Q_SIGNALS:
    void progressChanged(qint64 received, qint64 total);
    // Exactly once per start, always after start() and stop() have returned.
    void finished(bool ok, const QString& failure);

private:
    void readAvailable();
    void replyFinished();
    // Why the finished reply is no complete file; empty when it is.
    QString replyFailure() const;
    void fail(const QString& failure);
    void finish(bool ok, const QString& failure);

    QNetworkAccessManager& m_network;
    QUrl m_base;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QByteArray m_body;
    TransferLimits m_limits;
    // The transfer under way: its request and body cap.
    HttpRequestSetup m_setup;
    MinimumRate m_lowestRate;
    QTimer m_deadline;
    qint64 m_received = 0;
    bool m_running = false;
};
