#include "core/network/httpgettext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Reads one reply: collects its body up to the cap, gives up when the server stays silent for
// the stall limit, and reports once. Lives as a child of the reply.
class BodyReader final : public QObject {
public:
    BodyReader(QNetworkReply* reply, const HttpGetLimits& limits, std::function<void(const QByteArray&)> done)
        : QObject(reply)
        , m_reply(reply)
        , m_maxBytes(limits.maxBodyBytes)
        , m_done(std::move(done))
    {
        m_stallTimer.setSingleShot(true);
        m_stallTimer.setInterval(limits.stallLimit);
        connect(&m_stallTimer, &QTimer::timeout, this, &BodyReader::giveUp);
        connect(reply, &QNetworkReply::readyRead, this, &BodyReader::readAvailable);
        connect(reply, &QNetworkReply::finished, this, &BodyReader::finish);
        m_stallTimer.start();
    }

    // The caller is gone: stop the transfer and report nothing.
    void cancel()
    {
        m_done = nullptr;
        m_reply->abort();
    }

private:
    void readAvailable()
    {
        if (!m_reply->isOpen())
            return;
        m_stallTimer.start();
        m_body.append(m_reply->read(m_maxBytes - m_body.size()));
        if (m_body.size() >= m_maxBytes)
            m_reply->abort(); // the rest is not needed; finish() reports what was read
    }

    void giveUp()
    {
        m_stalled = true;
        m_reply->abort();
    }

    void finish()
    {
        readAvailable();
        m_stallTimer.stop();
        m_reply->deleteLater();
        if (m_done)
            std::exchange(m_done, nullptr)(m_stalled ? QByteArray() : m_body);
    }

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    std::function<void(const QByteArray&)> m_done;
    QByteArray m_body;
    QTimer m_stallTimer;
    bool m_stalled = false;
};

} // namespace

QByteArray browserUserAgent()
{
    return QByteArrayLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/143.0.0.0 Safari/537.36");
}

QByteArray consentCookieFor(const QUrl& address)
{
    const QString host = address.host().toLower();
    const bool youtube = host == u"youtube.com" || host.endsWith(u".youtube.com") || host == u"youtu.be";
    return youtube ? QByteArrayLiteral("SOCS=CAI") : QByteArray();
}

void httpGetText(QNetworkAccessManager& network, const QString& address, QObject* context,
                 std::function<void(const QByteArray& body)> done, const HttpGetLimits& limits)
{
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader, browserUserAgent());
    if (const QByteArray cookie = consentCookieFor(request.url()); !cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    auto* reader = new BodyReader(network.get(request), limits, std::move(done));
    QObject::connect(context, &QObject::destroyed, reader, &BodyReader::cancel);
}
