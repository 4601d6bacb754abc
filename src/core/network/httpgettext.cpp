#include "core/network/httpgettext.h"

#include "core/network/httprequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Reads one reply: collects its body up to the cap and reports once. The request's transfer
// timeout ends a reply whose server stays silent for the stall limit. Lives as a child of the
// reply.
class BodyReader final : public QObject {
public:
    BodyReader(QNetworkReply* reply, qint64 maxBytes, std::function<void(const QByteArray&)> done)
        : QObject(reply)
        , m_reply(reply)
        , m_maxBytes(maxBytes)
        , m_done(std::move(done))
    {
        connect(reply, &QNetworkReply::readyRead, this, &BodyReader::readAvailable);
        connect(reply, &QNetworkReply::finished, this, &BodyReader::finish);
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
        m_body.append(m_reply->read(m_maxBytes - m_body.size()));
        if (m_body.size() >= m_maxBytes) {
            m_capped = true;
            m_reply->abort(); // the rest is not needed; finish() reports what was read
        }
    }

    // Ended by the transfer timeout rather than by the server or by the cap.
    bool stalled() const { return !m_capped && endedByStall(*m_reply); }

    void finish()
    {
        readAvailable();
        m_reply->deleteLater();
        if (m_done)
            std::exchange(m_done, nullptr)(stalled() ? QByteArray() : m_body);
    }

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    std::function<void(const QByteArray&)> m_done;
    QByteArray m_body;
    bool m_capped = false;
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
    HttpRequestSetup setup;
    setup.userAgent = browserUserAgent();
    setup.stallLimit = limits.stallLimit;
    QNetworkRequest request = setup.request(QUrl(address));
    if (const QByteArray cookie = consentCookieFor(request.url()); !cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);

    auto* reader = new BodyReader(network.get(request), limits.maxBodyBytes, std::move(done));
    QObject::connect(context, &QObject::destroyed, reader, &BodyReader::cancel);
}
