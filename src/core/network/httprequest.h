#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <chrono>
#include <limits>

class QNetworkReply;
class QUrl;

// How one client of the network makes its requests. Each client says what it needs: the page
// fetch follows redirects like a browser, a release download only where it approves each hop,
// the update check never (its file lives at one fixed place).
struct HttpRequestSetup {
    // Sent as User-Agent (a header the caller sets afterwards may replace it).
    QByteArray userAgent;
    // Qt's own default follows redirects, never from https to http.
    QNetworkRequest::RedirectPolicy redirects = QNetworkRequest::NoLessSafeRedirectPolicy;
    // The most redirects followed (Qt's own default is 50).
    int maxRedirects = 50;
    // The reply ends as failed when no data arrives for this long (the time restarts with every
    // byte). Zero: no such limit, the caller bounds the whole transfer instead.
    std::chrono::milliseconds stallLimit { 0 };
    // The longest body the caller takes (see bodyPassesCap). Left as it is for a body the caller
    // streams somewhere that bounds it.
    qint64 maxBodyBytes = std::numeric_limits<qint64>::max();

    // A GET of address as set up here, never answered from a cache nor kept in one (Qt then
    // sends "Cache-Control: no-cache"): a stale answer could hide a new version or an expired
    // address.
    QNetworkRequest request(const QUrl& address) const;

    // True once the body passes the cap: what the caller has taken from the reply already
    // (taken) and what waits to be read come to more, or the server announces more
    // (Content-Length), so an oversized body is refused before it is read. A body of exactly
    // the cap passes.
    bool bodyPassesCap(const QNetworkReply& reply, qint64 taken) const;
};

// True when the reply ended because the stall limit ran out (Qt reports its transfer timeout as
// cancelled, or as timed out in later versions). A reply the caller aborted looks the same: ask
// only of a reply the caller did not end itself.
bool endedByStall(const QNetworkReply& reply);
