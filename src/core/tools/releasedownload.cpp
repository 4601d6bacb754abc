#include "core/tools/releasedownload.h"

#include "core/tools/toolsfolder.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Redirects are followed only where releaseAddressAllowed() says; a server silent for the stall
// limit ends the reply (the transfer timeout restarts with every byte).
QNetworkRequest releaseRequest(const QUrl& address, int stallMilliseconds)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setMaximumRedirectsAllowed(10);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quaverly"));
    request.setTransferTimeout(stallMilliseconds);
    return request;
}

} // namespace

ReleaseDownload::ReleaseDownload(QNetworkAccessManager& network, QUrl base, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_base(std::move(base))
{
    connect(&m_rateWindow, &QTimer::timeout, this, &ReleaseDownload::checkRate);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("%1 did not arrive within %2 s")
                 .arg(m_reply ? m_reply->url().toDisplayString() : QStringLiteral("the file"))
                 .arg(m_limits.deadlineMilliseconds / 1000.0));
    });
}

ReleaseDownload::~ReleaseDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_file.isOpen())
        m_file.remove();
}

void ReleaseDownload::start(const QUrl& address, const QString& destination, qint64 maxBytes)
{
    if (m_running)
        return;
    m_running = true;
    m_body.clear();
    m_received = 0;
    m_receivedBeforeWindow = 0;
    m_maxBytes = maxBytes;
    if (!releaseAddressAllowed(address, m_base)) {
        fail(QStringLiteral("%1 is not an https address").arg(address.toDisplayString()));
        return;
    }
    if (!destination.isEmpty()) {
        m_file.setFileName(destination);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(QStringLiteral("cannot write %1: %2").arg(destination, m_file.errorString()));
            return;
        }
    }
    m_reply = m_network.get(releaseRequest(address, m_limits.stallMilliseconds));
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (releaseAddressAllowed(target, m_base))
            Q_EMIT m_reply->redirectAllowed();
        else
            fail(QStringLiteral("the server redirected to %1, which is not https").arg(target.toDisplayString()));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &ReleaseDownload::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &ReleaseDownload::replyFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this,
        [this](qint64, qint64 total) { Q_EMIT progressChanged(m_received, total); });
    m_rateWindow.start(m_limits.rateWindowMilliseconds);
    m_deadline.start(m_limits.deadlineMilliseconds);
}

void ReleaseDownload::stop()
{
    if (m_running)
        fail({});
}

void ReleaseDownload::readAvailable()
{
    // A reply the transfer timeout aborted is closed and holds nothing more.
    if (!m_running || !m_reply || !m_reply->isOpen())
        return;
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    if (m_received > m_maxBytes) {
        fail(QStringLiteral("the file is larger than %1 bytes").arg(m_maxBytes));
        return;
    }
    if (m_file.isOpen()) {
        if (m_file.write(data) != data.size())
            fail(QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
    } else {
        m_body += data;
    }
}

void ReleaseDownload::replyFinished()
{
    if (!m_running || !m_reply)
        return;
    readAvailable();
    if (!m_running)
        return;
    const QString failure = replyFailure();
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    if (m_file.isOpen() && !m_file.flush()) {
        fail(QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        return;
    }
    m_file.close();
    finish(true, {});
}

QString ReleaseDownload::replyFailure() const
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The transfer timeout ends a silent reply as cancelled (or timed out, in later Qt).
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return QStringLiteral("the server sent nothing for %1 s").arg(m_limits.stallMilliseconds / 1000);
    if (error != QNetworkReply::NoError) {
        return status >= 400 ? QStringLiteral("%1 answered HTTP %2").arg(m_reply->url().toDisplayString()).arg(status)
                             : m_reply->errorString();
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (status != 200 || (length.isValid() && length.toLongLong() != m_received))
        return QStringLiteral("%1 arrived incomplete").arg(m_reply->url().toDisplayString());
    return {};
}

void ReleaseDownload::checkRate()
{
    const qint64 inWindow = m_received - m_receivedBeforeWindow;
    m_receivedBeforeWindow = m_received;
    if (inWindow * 1000 < m_limits.lowestBytesPerSecond * m_limits.rateWindowMilliseconds)
        fail(QStringLiteral("the server sent less than %1 bytes per second for %2 s")
                 .arg(m_limits.lowestBytesPerSecond)
                 .arg(m_limits.rateWindowMilliseconds / 1000.0));
}

void ReleaseDownload::fail(const QString& failure)
{
    if (m_file.isOpen())
        m_file.remove();
    m_body.clear();
    finish(false, failure);
}

void ReleaseDownload::finish(bool ok, const QString& failure)
{
    if (!m_running)
        return;
    m_running = false;
    m_rateWindow.stop();
    m_deadline.stop();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Never from inside start() or stop(): the caller hears of the end after they have returned.
    QMetaObject::invokeMethod(
        this, [this, ok, failure] { Q_EMIT finished(ok, failure); }, Qt::QueuedConnection);
}
