/*
 * Fetches one file at a time and can be reused for the next once it has finished. start() sends
 * the request and arms the minimum-rate watch and the deadline. readAvailable() moves each piece
 * into the file or into m_body, and replyFinished() judges the finished reply by its status and
 * length. Every end passes through fail() or finish(), which stop the timers, abort and release
 * the reply, and queue finished() exactly once.
 */
#include "core/tools/releasedownload.h"

#include "core/tools/toolsfolder.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Redirects are followed only where releaseAddressAllowed() says; a server silent for the stall
// limit ends the reply.
HttpRequestSetup releaseRequestSetup(const TransferLimits& limits, qint64 maxBytes)
{
    HttpRequestSetup setup;
    setup.userAgent = QByteArrayLiteral("Quaverly");
    // With this policy Qt follows a redirect only after redirectAllowed() is emitted, which the
    // redirected handler in start() does after checking the target.
    setup.redirects = QNetworkRequest::UserVerifiedRedirectPolicy;
    setup.maxRedirects = 10;
    setup.stallLimit = std::chrono::milliseconds(limits.stallMilliseconds);
    setup.maxBodyBytes = maxBytes;
    return setup;
}

} // namespace

// The rate watch measures the bytes this object has actually received.
ReleaseDownload::ReleaseDownload(QNetworkAccessManager& network, QUrl base, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_base(std::move(base))
    , m_lowestRate([this] { return m_received; })
{
    connect(&m_lowestRate, &MinimumRate::tooSlow, this, [this] {
        fail(QStringLiteral("the server sent less than %1 bytes per second for %2 s")
                 .arg(m_lowestRate.lowestBytesPerSecond())
                 .arg(m_lowestRate.windowSeconds()));
    });
    m_deadline.setSingleShot(true);
    // The deadline is shown in seconds: 1800000 ms reads as 1800.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("%1 did not arrive within %2 s")
                 .arg(m_reply ? m_reply->url().toDisplayString() : QStringLiteral("the file"))
                 .arg(m_limits.deadlineMilliseconds / 1000.0));
    });
}

// Disconnecting first keeps abort()'s signals from reaching this dying object. Only a file still
// open, which means a transfer under way, is removed.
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
    m_setup = releaseRequestSetup(m_limits, maxBytes);
    // The address is checked before the destination is opened, so a refused address never
    // truncates an existing file. m_running is already set, so fail() still reports the end.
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
    m_reply = m_network.get(m_setup.request(address));
    // Each redirect target is checked against the same rule as the first address.
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (releaseAddressAllowed(target, m_base))
            Q_EMIT m_reply->redirectAllowed();
        else
            fail(QStringLiteral("the server redirected to %1, which is not https").arg(target.toDisplayString()));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &ReleaseDownload::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &ReleaseDownload::replyFinished);
    // Reports the bytes kept so far. Qt's total is passed on, which is -1 when the size is
    // unknown.
    connect(m_reply, &QNetworkReply::downloadProgress, this,
        [this](qint64, qint64 total) { Q_EMIT progressChanged(m_received, total); });
    // The limits are read at each start, so setLimits() affects only the transfers started after
    // it.
    m_lowestRate.setLimit(m_limits.lowestBytesPerSecond, std::chrono::milliseconds(m_limits.rateWindowMilliseconds));
    m_lowestRate.start();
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
    // The cap is checked before the data is read, so an oversized body is refused without being
    // stored.
    if (m_setup.bodyPassesCap(*m_reply, m_received)) {
        fail(QStringLiteral("the file is larger than %1 bytes").arg(m_setup.maxBodyBytes));
        return;
    }
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    if (m_file.isOpen()) {
        // A short write ends the transfer.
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
    // Bytes may still be waiting when finished() arrives, and draining them may itself fail the
    // transfer.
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
    // Checked first, because a reply ended by a stall also carries an error.
    if (endedByStall(*m_reply))
        return QStringLiteral("the server sent nothing for %1 s").arg(m_limits.stallMilliseconds / 1000);
    if (m_reply->error() != QNetworkReply::NoError) {
        return status >= 400 ? QStringLiteral("%1 answered HTTP %2").arg(m_reply->url().toDisplayString()).arg(status)
                             : m_reply->errorString();
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A status other than 200 (206, for example) or a length differing from the Content-Length
    // (1000 announced, 900 received) counts as incomplete.
    if (status != 200 || (length.isValid() && length.toLongLong() != m_received))
        return QStringLiteral("%1 arrived incomplete").arg(m_reply->url().toDisplayString());
    return {};
}

void ReleaseDownload::fail(const QString& failure)
{
    if (m_file.isOpen())
        m_file.remove();
    // After a failure, body() is empty.
    m_body.clear();
    finish(false, failure);
}

void ReleaseDownload::finish(bool ok, const QString& failure)
{
    // Only the first end counts; later fail() calls from signals already queued do nothing.
    if (!m_running)
        return;
    m_running = false;
    m_lowestRate.stop();
    m_deadline.stop();
    if (m_reply) {
        // m_reply is cleared before abort(), so any handler reached during it finds no reply.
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
