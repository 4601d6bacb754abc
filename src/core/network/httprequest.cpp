/*
 * Builds QNetworkRequests from a client's HttpRequestSetup and answers two questions about a
 * reply: whether its body exceeds the setup's cap, and whether it ended by stalling.
 */
#include "core/network/httprequest.h"

#include <QNetworkReply>
#include <QUrl>

QNetworkRequest HttpRequestSetup::request(const QUrl& address) const
{
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, redirects);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(static_cast<int>(stallLimit.count()));
    return request;
}

bool HttpRequestSetup::bodyPassesCap(const QNetworkReply& reply, qint64 taken) const
{
    // A missing Content-Length converts to 0, so then only the bytes taken plus those waiting
    // decide.
    const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
    return announced > maxBodyBytes || taken + reply.bytesAvailable() > maxBodyBytes;
}

bool endedByStall(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    return error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
}
