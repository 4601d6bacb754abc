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
        report({ ThumbnailFetchOutcome::Refused, QStringLiteral("Not a web address: %1").arg(address.toDisplayString()) });
        return;
    }
    m_destination = destination;
    m_body.clear();
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", browserUserAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    m_reply = m_network.get(request);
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
    // A Content-Length over the limit is refused before its body is read.
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > m_sizeLimit || m_body.size() + m_reply->bytesAvailable() > m_sizeLimit) {
        end(ThumbnailFetchOutcome::TooLarge, QStringLiteral("The picture is larger than %1 bytes").arg(m_sizeLimit));
        return;
    }
    m_body.append(m_reply->readAll());
}

void ThumbnailFetch::replyFinished()
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() != QNetworkReply::NoError) {
        end(ThumbnailFetchOutcome::Failed, m_reply->errorString());
        return;
    }
    if (status < 200 || status > 299) {
        end(ThumbnailFetchOutcome::Failed, QStringLiteral("The server answered %1").arg(status));
        return;
    }
    readAvailable();
    if (!m_reply)
        return;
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
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ThumbnailFetch::report(const ThumbnailFetchResult& result)
{
    QMetaObject::invokeMethod(this, [this, result] { Q_EMIT finished(result); }, Qt::QueuedConnection);
}
