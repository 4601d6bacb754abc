#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QUrl;
class QObject;

// The browser identity sent with page fetches and media downloads (when the resolver gives no
// headers): a current desktop browser, as yt-dlp presents itself, since YouTube may answer an
// old browser with an unsupported-browser page. Kept here alone so it can follow browsers.
QByteArray browserUserAgent();

// The cookie that tells YouTube the consent question was answered (as yt-dlp sends it), so a
// visitor in the EU gets the watch page rather than consent.youtube.com; empty for any address
// not on YouTube.
QByteArray consentCookieFor(const QUrl& address);

// Bounds of one page fetch, so that a silent server or an endless body cannot hold the program.
struct HttpGetLimits {
    // The fetch gives up when no data arrives for this long (the connection counts as failed).
    std::chrono::milliseconds stallLimit{30000};
    // Reading stops here; what was read so far is the body.
    qint64 maxBodyBytes = qint64{32} * 1024 * 1024;
};

// GETs the address through the system's proxy settings, never from a cache, with YouTube's
// consent cookie on YouTube's pages, following redirects
// (not from https to http), and hands the body to done as raw bytes. The HTTP status is not looked
// at: an error page's body is a body. done gets an empty body when nothing could be fetched, when
// the server went silent for the stall limit, or when the address is not a valid URL. A transfer
// that breaks off keeps what arrived. done is not called once context is gone (the fetch is then
// cancelled).
void httpGetText(QNetworkAccessManager& network, const QString& address, QObject* context,
                 std::function<void(const QByteArray& body)> done, const HttpGetLimits& limits = {});
