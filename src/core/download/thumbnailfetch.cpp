/*
 * Fetches one picture: start() checks the scheme and sends a GET, readAvailable() gathers the body
 * under the size cap, and replyFinished() checks the answer and writes the body through QSaveFile,
 * all within the single-shot time limit. Every outcome passes through end(), which stops the
 * timer, drops the reply and queues finished(), so a non-null reply is the running state and one
 * result follows each start.
 */
#include "core/download/thumbnailfetch.h"

#include "core/network/httpgettext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

ThumbnailFetch::ThumbnailFetch(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent)
    , m_network(network)
{
    // No stall limit of its own: the time limit bounds the whole fetch.
    m_setup.userAgent = browserUserAgent();
    m_setup.maxBodyBytes = qint64(4) * 1024 * 1024;
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(20000);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        end(ThumbnailFetchOutcome::TimedOut,
            QStringLiteral("No picture within %1 seconds").arg(m_timeLimit.interval() / 1000.0));
    });
}

ThumbnailFetch::~ThumbnailFetch()
{
    // Ended without a report: its owner is going away.
    dropReply();
}

void ThumbnailFetch::setTimeLimit(int milliseconds)
{
    m_timeLimit.setInterval(milliseconds);
}

void ThumbnailFetch::start(const QUrl& address, const QString& destination)
{
    if (isRunning())
        return;
    // The address comes from the resolver's output: a file: or qrc: address would read this
    // machine's files.
    if (address.scheme() != u"http" && address.scheme() != u"https") {
        // No reply is made, so isRunning() stays false, and the result is still queued like every
        // other outcome.
        report({ ThumbnailFetchOutcome::Refused, QStringLiteral("Not a web address: %1").arg(address.toDisplayString()) });
        return;
    }
    m_destination = destination;
    m_body.clear();
    m_reply = m_network.get(m_setup.request(address));
    connect(m_reply, &QNetworkReply::readyRead, this, &ThumbnailFetch::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &ThumbnailFetch::replyFinished);
    m_timeLimit.start();
}

void ThumbnailFetch::stop()
{
    if (isRunning())
        end(ThumbnailFetchOutcome::Stopped, {});
}

void ThumbnailFetch::readAvailable()
{
    // Checked before the waiting bytes are appended; a TooLarge end drops the reply, so no later
    // signal of it arrives here.
    if (m_setup.bodyPassesCap(*m_reply, m_body.size())) {
        end(ThumbnailFetchOutcome::TooLarge,
            QStringLiteral("The picture is larger than %1 bytes").arg(m_setup.maxBodyBytes));
        return;
    }
    m_body.append(m_reply->readAll());
}

void ThumbnailFetch::replyFinished()
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The transport error is checked before the status, so a failed connection reports its own
    // message rather than a status it never got.
    if (m_reply->error() != QNetworkReply::NoError) {
        end(ThumbnailFetchOutcome::Failed, m_reply->errorString());
        return;
    }
    if (status < 200 || status > 299) {
        end(ThumbnailFetchOutcome::Failed, QStringLiteral("The server answered %1").arg(status));
        return;
    }
    // Takes the bytes not yet read through the same cap; if that ended the fetch, m_reply is now
    // null and nothing is written.
    readAvailable();
    if (!m_reply)
        return;
    // QSaveFile replaces the destination only on commit(), so a failed write leaves any earlier
    // file as it was.
    QSaveFile file(m_destination);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_body) != m_body.size() || !file.commit()) {
        end(ThumbnailFetchOutcome::NotWritable, QStringLiteral("Cannot write %1: %2").arg(m_destination, file.errorString()));
        return;
    }
    end(ThumbnailFetchOutcome::Fetched, {});
}

void ThumbnailFetch::end(ThumbnailFetchOutcome outcome, const QString& message)
{
    m_timeLimit.stop();
    m_body.clear();
    // The reply is dropped before the report, so isRunning() is false when finished() is handled
    // and a start() made from there is not ignored.
    dropReply();
    report({ outcome, message });
}

void ThumbnailFetch::dropReply()
{
    // The reply goes at once, so nothing it still emits reaches this object.
    QNetworkReply* reply = m_reply.data();
    m_reply.clear();
    if (!reply)
        return;
    // Disconnected before abort(), which can emit finished() at once, so replyFinished() is not
    // entered again; deleteLater() because this may run inside one of the reply's own signals.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ThumbnailFetch::report(const ThumbnailFetchResult& result)
{
    // Queued so that finished() never fires inside start() or stop(); the result is copied into
    // the call.
    QMetaObject::invokeMethod(this, [this, result] { Q_EMIT finished(result); }, Qt::QueuedConnection);
}
