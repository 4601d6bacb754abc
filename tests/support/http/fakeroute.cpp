/*
 * Implements the route factories and modifiers: each factory fills a default route, and each
 * modifier copies the route and changes some fields, so a chain like file(path).droppingAfter(n)
 * never alters the route it started from. The shared pointers, otherwise and droppedOnce, stay
 * shared by all copies made after they are set.
 */
#include "http/fakeroute.h"

FakeRoute FakeRoute::bytes(QByteArray body, QByteArray contentType)
{
    FakeRoute route;
    route.body = std::move(body);
    route.contentType = std::move(contentType);
    route.honoursRange = true;
    return route;
}

FakeRoute FakeRoute::page(QByteArray html)
{
    return bytes(std::move(html), "text/html; charset=utf-8");
}

FakeRoute FakeRoute::file(QString path, QByteArray contentType)
{
    // Built on bytes with an empty body, so a file route also honours Range; filePath supplies the
    // bytes instead of body.
    FakeRoute route = bytes({}, std::move(contentType));
    route.filePath = std::move(path);
    return route;
}

FakeRoute FakeRoute::status(int code, QByteArray body)
{
    FakeRoute route;
    route.statusCode = code;
    route.body = std::move(body);
    route.contentType = "text/html; charset=utf-8";
    return route;
}

FakeRoute FakeRoute::redirect(int code, QByteArray location)
{
    // The short HTML body comes from status, so the redirect carries a text/html content type as
    // well as Location.
    return status(code, "<html><body>Moved</body></html>").withHeader("Location", std::move(location));
}

FakeRoute FakeRoute::stall()
{
    FakeRoute route;
    route.kind = Kind::Stall;
    return route;
}

FakeRoute FakeRoute::withHeader(QByteArray name, QByteArray value) const
{
    FakeRoute changed = *this;
    changed.extraHeaders.append({ std::move(name), std::move(value) });
    return changed;
}

FakeRoute FakeRoute::withoutContentLength() const
{
    FakeRoute changed = *this;
    changed.sendsContentLength = false;
    return changed;
}

FakeRoute FakeRoute::ignoringRange() const
{
    FakeRoute changed = *this;
    changed.honoursRange = false;
    return changed;
}

FakeRoute FakeRoute::droppingAfter(qint64 n) const
{
    FakeRoute changed = *this;
    changed.bodyLimit = n;
    // Ending Close is what closes the connection once the limit is reached; stallingAfter sets the
    // same limit with Stall instead.
    changed.ending = Ending::Close;
    return changed;
}

FakeRoute FakeRoute::onlyWithHeader(QByteArray name, QByteArray value, const FakeRoute& otherwiseRoute) const
{
    FakeRoute changed = *this;
    changed.requiredHeaderName = std::move(name);
    changed.requiredHeaderValue = std::move(value);
    // The fallback is copied into a shared pointer, so later changes to otherwiseRoute do not
    // reach this route, while copies of the result share one fallback.
    changed.otherwise = std::make_shared<FakeRoute>(otherwiseRoute);
    return changed;
}

FakeRoute FakeRoute::droppingOnceAfter(qint64 n) const
{
    FakeRoute changed = droppingAfter(n);
    // A fresh empty set for each call; every copy of the result holds the same set, so a range
    // recorded through one copy is seen by all.
    changed.droppedOnce = std::make_shared<QSet<QByteArray>>();
    return changed;
}

FakeRoute FakeRoute::stallingAfter(qint64 n) const
{
    FakeRoute changed = *this;
    changed.bodyLimit = n;
    changed.ending = Ending::Stall;
    return changed;
}

FakeRoute FakeRoute::delayedBy(int milliseconds) const
{
    FakeRoute changed = *this;
    changed.delayMilliseconds = milliseconds;
    return changed;
}

FakeRoute FakeRoute::paced(qint64 chunkBytes, int intervalMilliseconds) const
{
    FakeRoute changed = *this;
    changed.paceChunkBytes = chunkBytes;
    changed.paceIntervalMilliseconds = intervalMilliseconds;
    return changed;
}
