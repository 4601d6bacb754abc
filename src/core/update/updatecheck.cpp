#include "core/update/updatecheck.h"

#include "core/platform/publisheraddresses.h"
#include "version.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// No stall limit of its own: the check's time limit bounds the whole query.
HttpRequestSetup versionInfoRequestSetup()
{
    HttpRequestSetup setup;
    setup.userAgent = QByteArrayLiteral("Orvenna Update Check");
    // The file lives at one fixed place; a redirection means something is wrong there.
    setup.redirects = QNetworkRequest::ManualRedirectPolicy;
    // A version file is a few dozen bytes. The check is plain HTTP, so anyone on the way can
    // answer with an endless body: more than this is no version file, and is not read into memory.
    setup.maxBodyBytes = 64 * 1024;
    return setup;
}

// The version announced by an update information file, when it differs from ownVersion: the
// (at most) seven characters after the first "Version=", compared as text. Empty otherwise.
QString otherAnnouncedVersion(const QByteArray& updateInfo, const QString& ownVersion)
{
    static const QByteArray key("Version=");
    const qsizetype at = updateInfo.indexOf(key);
    if (at < 0)
        return {};
    // The file is 8-bit text, one character per byte.
    const QString announced = QString::fromLatin1(updateInfo.mid(at + key.size(), 7));
    return announced == ownVersion ? QString() : announced;
}

} // namespace

UpdateCheck::UpdateCheck(QNetworkAccessManager& network, std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_setup(versionInfoRequestSetup())
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(timeLimit);
    connect(&m_limit, &QTimer::timeout, this, &UpdateCheck::timeLimitReached);
}

void UpdateCheck::start()
{
    m_reply = m_network.get(m_setup.request(QUrl(PublisherAddresses::updateInfoAddress())));
    // Owned by this query: a reply still running when the query goes away is aborted.
    m_reply->setParent(this);
    m_reply->setReadBufferSize(m_setup.maxBodyBytes + 1);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateCheck::checkBodySize);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheck::replyFinished);
    m_limit.start();
}

void UpdateCheck::replyFinished()
{
    m_limit.stop();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        Q_EMIT finished({ UpdateAnswer::Outcome::Unreachable, {} });
        return;
    }
    if (status.toInt() != 200) {
        Q_EMIT finished({ UpdateAnswer::Outcome::BadStatus, {} });
        return;
    }
    // A transfer broken off after the status line leaves a cut body, whose "Version=" may be
    // cut too (a cut "1.6" would look like another version): treat it as a failed connection.
    if (m_reply->error() != QNetworkReply::NoError) {
        Q_EMIT finished({ UpdateAnswer::Outcome::Unreachable, {} });
        return;
    }
    const QString ownVersion = QStringLiteral(QUAVERLY_VERSION);
    const QString announced = otherAnnouncedVersion(m_reply->readAll(), ownVersion);
    if (announced.isEmpty())
        Q_EMIT finished({});
    else if (announced.contains(u'.'))
        Q_EMIT finished({ UpdateAnswer::Outcome::NewVersion, announced });
    else
        Q_EMIT finished({ UpdateAnswer::Outcome::Unrecognised, announced });
}

void UpdateCheck::checkBodySize()
{
    if (!m_setup.bodyPassesCap(*m_reply, 0))
        return;
    m_limit.stop();
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abort();
    Q_EMIT finished({ UpdateAnswer::Outcome::BadStatus, {} });
}

void UpdateCheck::timeLimitReached()
{
    // Too slow counts as nothing announced. The transfer is ended here rather than left to run:
    // a late answer then can neither pile up connections nor be taken for a later query's.
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abort();
    Q_EMIT finished({});
}
