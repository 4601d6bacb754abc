#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

#include <QSet>

#include <memory>
#include <optional>

// What the fake video service answers for one address. Build one with a factory, then adjust it
// with the modifiers, which return a changed copy:
//   FakeRoute::file(path).ignoringRange().droppingAfter(4096)
class FakeRoute {
public:
    enum class Kind { Content, Stall };
    // What happens once the body (or its limit) has been sent.
    enum class Ending { Close, Stall };

    // 200 with the bytes as body; honours Range.
    static FakeRoute bytes(QByteArray body, QByteArray contentType = "application/octet-stream");
    // 200 with an HTML page; honours Range.
    static FakeRoute page(QByteArray html);
    // 200 with the file's bytes, read from disk in pieces while sending (any size); honours Range.
    // The file is opened per request, so it may be written after the route is added.
    static FakeRoute file(QString path, QByteArray contentType = "application/octet-stream");
    // The given status with the bytes as body (empty by default); Range is not looked at.
    static FakeRoute status(int code, QByteArray body = {});
    // 301, 302, 303, 307 or 308 with a Location header.
    static FakeRoute redirect(int code, QByteArray location);
    // Accepts the connection, reads the request and never answers.
    static FakeRoute stall();

    // One more response header (sent after the standard ones).
    FakeRoute withHeader(QByteArray name, QByteArray value) const;
    // No Content-Length header: the body ends when the connection closes.
    FakeRoute withoutContentLength() const;
    // Answers 200 with the whole body even when the request asks for a range.
    FakeRoute ignoringRange() const;
    // Sends the headers and the first n body bytes, then closes the connection.
    FakeRoute droppingAfter(qint64 n) const;
    // Like droppingAfter(n), but only the first time each range (or the whole body) is asked for:
    // asked again for the same bytes, the server sends them all (a connection that broke once).
    FakeRoute droppingOnceAfter(qint64 n) const;
    // Sends the headers and the first n body bytes, then keeps the connection open in silence.
    FakeRoute stallingAfter(qint64 n) const;
    // Served only to requests whose header name contains value; others get otherwise.
    FakeRoute onlyWithHeader(QByteArray name, QByteArray value, const FakeRoute& otherwise) const;
    // Waits this long before answering.
    FakeRoute delayedBy(int milliseconds) const;
    // Sends the body in pieces of chunkBytes, one per interval (a slow server).
    FakeRoute paced(qint64 chunkBytes, int intervalMilliseconds) const;

    Kind kind = Kind::Content;
    int statusCode = 200;
    QByteArray contentType;
    QByteArray body;
    QString filePath; // when set, the body comes from this file
    bool honoursRange = false;
    bool sendsContentLength = true;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    std::optional<qint64> bodyLimit;
    // With onlyWithHeader: the header that must be there, and the route for requests without it.
    QByteArray requiredHeaderName;
    QByteArray requiredHeaderValue;
    std::shared_ptr<FakeRoute> otherwise;
    // With droppingOnceAfter: the Range values already cut short, shared by every copy.
    std::shared_ptr<QSet<QByteArray>> droppedOnce;
    Ending ending = Ending::Close;
    int delayMilliseconds = 0;
    qint64 paceChunkBytes = 0;
    int paceIntervalMilliseconds = 0;
};

Q_DECLARE_METATYPE(FakeRoute)
