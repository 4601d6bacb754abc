/*
 * Serves one socket as a small HTTP/1.1 server driven by Qt signals. readRequest collects bytes
 * until the blank line that ends the head, parseRequest fills m_request and decides whether the
 * connection may stay open, and requestReceived hands the request to the owner, who answers
 * through respond. sendResponse opens the route's body, works out status, range and headers and
 * writes the head; pump then streams the body, called again by bytesWritten and the pace timer,
 * until finishBody closes the socket or clears m_requestSeen to read the next request.
 */
#include "http/fakehttpconnection.h"

#include <QBuffer>
#include <QFile>
#include <QTcpSocket>

#include <algorithm>

namespace {

// Unpaced bodies go out in pieces of pieceBytes; pump stops queuing once socketHighWater bytes
// wait in the socket and resumes on bytesWritten.
constexpr qsizetype maxHeadBytes = 64 * 1024;
constexpr qint64 pieceBytes = 64 * 1024;
constexpr qint64 socketHighWater = 512 * 1024;

QByteArray reasonPhrase(int code)
{
    switch (code) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// A single "bytes=first-last", "bytes=first-" or "bytes=-suffix" range over size bytes.
struct ByteRange {
    bool asked = false;       // a single range was asked for
    bool satisfiable = false; // and it overlaps the body
    qint64 first = 0;
    qint64 last = -1;
};

// Over a 1000-byte body, "bytes=200-" gives 200..999, "bytes=900-5000" is clipped to 900..999,
// "bytes=-300" gives the last 300 bytes, 700..999, and "bytes=1000-" is asked but not satisfiable,
// so 416. Several ranges, "bytes=5-2", "bytes=-0" or no header leave asked false, and the whole
// body is served.
ByteRange parseRange(const QByteArray& header, qint64 size)
{
    ByteRange range;
    const QByteArray spec = header.trimmed();
    if (!spec.startsWith("bytes=") || spec.contains(','))
        return range;
    const QList<QByteArray> ends = spec.mid(6).split('-');
    if (ends.size() != 2)
        return range;
    bool firstOk = false;
    bool lastOk = false;
    const qint64 first = ends[0].trimmed().toLongLong(&firstOk);
    const qint64 last = ends[1].trimmed().toLongLong(&lastOk);
    range.asked = firstOk || lastOk;
    if (firstOk && (!lastOk || last >= first)) {
        range.first = first;
        range.last = lastOk ? std::min(last, size - 1) : size - 1;
        range.satisfiable = first < size;
    } else if (!firstOk && lastOk && last > 0) {
        range.first = std::max<qint64>(0, size - last);
        range.last = size - 1;
        range.satisfiable = size > 0;
    } else {
        // Both ends unreadable, last before first, or a zero suffix: treated as no range at all.
        range.asked = false;
    }
    return range;
}

} // namespace

FakeHttpConnection::FakeHttpConnection(QTcpSocket* socket, bool keepAlive, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_keepAlive(keepAlive)
{
    m_socket->setParent(this);
    m_paceTimer.setSingleShot(true);
    connect(&m_paceTimer, &QTimer::timeout, this, &FakeHttpConnection::pump);
    connect(m_socket, &QTcpSocket::readyRead, this, &FakeHttpConnection::readRequest);
    // Each drained write calls pump again, which keeps a large body flowing without holding it all
    // in the socket.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &FakeHttpConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes may have arrived already; read them once the owner has connected to requestReceived.
    QMetaObject::invokeMethod(this, &FakeHttpConnection::readRequest, Qt::QueuedConnection);
}

FakeHttpConnection::~FakeHttpConnection() = default;

void FakeHttpConnection::readRequest()
{
    if (m_requestSeen) {
        // A request body is never served; the next request on a persistent connection waits
        // until this answer is out.
        const QByteArray early = m_socket->readAll();
        if (!m_closeAfterAnswer)
            m_head += early;
        return;
    }
    m_head += m_socket->readAll();
    const qsizetype end = m_head.indexOf("\r\n\r\n");
    if (end < 0) {
        // A head over 64 KiB still without its blank line ends the connection without an answer.
        if (m_head.size() > maxHeadBytes)
            m_socket->abort();
        return;
    }
    m_requestSeen = true;
    m_request = FakeRequest();
    const QByteArray head = m_head.left(end);
    // Bytes after the head, such as a pipelined next request, stay in m_head for the next
    // readRequest.
    m_head.remove(0, end + 4);
    if (!parseRequest(head)) {
        // An unparsable head is answered 400 and the connection closes, since where a next request
        // would start is unknown.
        m_closeAfterAnswer = true;
        respond(FakeRoute::status(400, "bad request"));
        return;
    }
    Q_EMIT requestReceived(m_request);
}

bool FakeHttpConnection::requestAllowsKeepAlive(const QByteArray& httpVersion) const
{
    // Without a length the end of a request body could not be found; bodies are not served.
    const bool hasBody = m_request.header("Content-Length").toLongLong() > 0
        || !m_request.header("Transfer-Encoding").isEmpty();
    return m_keepAlive && httpVersion == "HTTP/1.1" && m_request.method != "CONNECT" && !hasBody
        && !m_request.header("Connection").toLower().contains("close");
}

bool FakeHttpConnection::parseRequest(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    // The request line must split on single spaces into exactly method, target and version, as in
    // "GET /a HTTP/1.1".
    const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
    if (requestLine.size() != 3)
        return false;
    m_request.method = requestLine[0];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const QByteArray target = requestLine[1];
    // Three target forms: CONNECT's host:port becomes an https URL, a path is joined to the Host
    // header, and anything else is taken as the absolute URL a client sends to a proxy.
    if (m_request.method == "CONNECT") {
        m_request.viaProxy = true;
        m_request.url = QUrl(QString::fromLatin1("https://" + target));
    } else if (target.startsWith('/')) {
        m_request.url = QUrl(QString::fromLatin1("http://" + m_request.header("Host") + target));
    } else {
        m_request.viaProxy = true;
        m_request.url = QUrl(QString::fromLatin1(target));
    }
    m_closeAfterAnswer = !requestAllowsKeepAlive(requestLine[2]);
    return m_request.url.isValid();
}

void FakeHttpConnection::respond(const FakeRoute& route)
{
    m_route = route;
    // A stalling route sends nothing at all and leaves the client waiting on an open socket.
    if (route.kind == FakeRoute::Kind::Stall)
        return;
    if (route.delayMilliseconds > 0)
        QTimer::singleShot(route.delayMilliseconds, this, &FakeHttpConnection::sendResponse);
    else
        sendResponse();
}

void FakeHttpConnection::sendResponse()
{
    if (m_route.filePath.isEmpty()) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_route.body);
        m_body = std::move(buffer);
    } else {
        m_body = std::make_unique<QFile>(m_route.filePath);
    }
    // An unopenable file turns into a 404 whose body is a buffer, so the retry opens it and the
    // recursion stops after one level.
    if (!m_body->open(QIODevice::ReadOnly)) {
        m_route = FakeRoute::status(404, "missing file: " + m_route.filePath.toUtf8());
        sendResponse();
        return;
    }
    const qint64 size = m_body->size();
    int code = m_route.statusCode;
    qint64 first = 0;
    qint64 length = size;
    QByteArray headers;
    if (m_route.honoursRange) {
        headers += "Accept-Ranges: bytes\r\n";
        const ByteRange range = parseRange(m_request.header("Range"), size);
        if (range.asked && range.satisfiable) {
            code = 206;
            first = range.first;
            length = range.last - range.first + 1;
            headers += "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(range.last) + '/'
                + QByteArray::number(size) + "\r\n";
        } else if (range.asked) {
            code = 416;
            length = 0;
            headers += "Content-Range: bytes */" + QByteArray::number(size) + "\r\n";
        }
    }
    if (!m_route.contentType.isEmpty())
        headers += "Content-Type: " + m_route.contentType + "\r\n";
    if (m_route.sendsContentLength)
        headers += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto& [name, value] : std::as_const(m_route.extraHeaders))
        headers += name + ": " + value + "\r\n";

    m_body->seek(first);
    const qint64 wholeBody = m_request.method == "HEAD" ? 0 : length;
    m_bodyLeft = wholeBody;
    // A resumed piece asks for the rest of the same piece: it ends where the piece ends.
    const QByteArray rangeHeader = m_request.header("Range");
    // The text after the first '-' is the range's last byte, "1048575" for "bytes=0-1048575", or
    // empty; droppedOnce records the ends already cut, so each is cut once and its retry is served
    // whole, while without droppedOnce every answer is cut.
    const QByteArray rangeAsked = rangeHeader.mid(rangeHeader.indexOf('-') + 1);
    const bool cutShort = !m_route.droppedOnce || !m_route.droppedOnce->contains(rangeAsked);
    if (m_route.bodyLimit && cutShort) {
        m_bodyLeft = std::min(m_bodyLeft, *m_route.bodyLimit);
        if (m_route.droppedOnce)
            m_route.droppedOnce->insert(rangeAsked);
    }
    // Only a body whose end the client can see from its length lets the connection go on.
    const bool bodyEndsByLength = m_route.sendsContentLength && m_bodyLeft == wholeBody;
    // A body shorter than its Content-Length, or one without a length, can only end by closing;
    // the same holds when the route's ending is not Close, and finishBody then leaves the socket
    // as it is.
    if (!bodyEndsByLength || m_route.ending != FakeRoute::Ending::Close)
        m_closeAfterAnswer = true;
    if (m_closeAfterAnswer)
        headers += "Connection: close\r\n";
    m_socket->write("HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonPhrase(code) + "\r\n" + headers + "\r\n");
    pump();
}

void FakeHttpConnection::pump()
{
    // While the pace timer runs, bytesWritten signals do nothing, so pacing sets the rate, not the
    // socket.
    if (!m_body || m_paceTimer.isActive())
        return;
    const bool paced = m_route.paceChunkBytes > 0;
    while (m_bodyLeft > 0 && m_socket->bytesToWrite() < socketHighWater) {
        // With paceChunkBytes 1000 and paceIntervalMilliseconds 100, a 5000-byte body goes out as
        // five chunks with four 100 ms pauses between them.
        const QByteArray piece = m_body->read(std::min(m_bodyLeft, paced ? m_route.paceChunkBytes : pieceBytes));
        if (piece.isEmpty())
            break;
        m_socket->write(piece);
        m_bodyLeft -= piece.size();
        if (paced && m_bodyLeft > 0) {
            m_paceTimer.start(m_route.paceIntervalMilliseconds);
            return;
        }
    }
    if (m_bodyLeft <= 0 || m_body->atEnd())
        finishBody();
}

void FakeHttpConnection::finishBody()
{
    // Dropping the body makes later bytesWritten calls to pump return at once.
    m_body.reset();
    if (m_route.ending != FakeRoute::Ending::Close)
        return;
    if (m_closeAfterAnswer) {
        m_socket->disconnectFromHost(); // after what is still queued has been sent
        return;
    }
    // Ready for the next request, which may have arrived already; read from the event loop, so
    // that an answer sent at once does not finish inside this one.
    m_requestSeen = false;
    QMetaObject::invokeMethod(this, &FakeHttpConnection::readRequest, Qt::QueuedConnection);
}
