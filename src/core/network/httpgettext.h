#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QObject;

// The browser identity sent with page fetches and media downloads.
QByteArray browserUserAgent();

// Bounds of one page fetch, so that a silent server or an endless body cannot hold the program.
struct HttpGetLimits {
    // The fetch gives up when no data arrives for this long (the connection counts as failed).
    std::chrono::milliseconds stallLimit{30000};
    // Reading stops here; what was read so far is the body.
    qint64 maxBodyBytes = qint64{32} * 1024 * 1024;
};

// GETs the address through the system's proxy settings, never from a cache, following redirects
// (not from https to http), and hands the body to done as raw bytes. The HTTP status is not looked
// at: an error page's body is a body. done gets an empty body when nothing could be fetched, when
// the server went silent for the stall limit, or when the address is not a valid URL. A transfer
// that breaks off keeps what arrived. done is not called once context is gone (the fetch is then
// cancelled).
void httpGetText(QNetworkAccessManager& network, const QString& address, QObject* context,
                 std::function<void(const QByteArray& body)> done, const HttpGetLimits& limits = {});
