#pragma once

#include "http/fakeroute.h"
#include "http/fakerequest.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QIODevice;
class QTcpSocket;

// One client connection of the fake video service: reads a request, reports it, and sends the
// answer the service picks, streaming the body with back-pressure (at most a few hundred KiB wait
// in the socket). By default one request per connection, and the answer says "Connection: close".
// With keepAlive the connection is persistent as HTTP/1.1 allows: the answer does not say so and
// the next request is read from the same socket once the body is out, unless the client asked to
// close, the request came as HTTP/1.0 or carried a body, or the answer's end is the connection's
// (no Content-Length, a body cut short).
class FakeHttpConnection final : public QObject {
    Q_OBJECT
public:
    // Takes the socket over; deletes itself when the client disconnects.
    FakeHttpConnection(QTcpSocket* socket, bool keepAlive, QObject* parent);
    ~FakeHttpConnection() override;

    void respond(const FakeRoute& route);

Q_SIGNALS:
    void requestReceived(const FakeRequest& request);

private:
    void readRequest();
    bool parseRequest(const QByteArray& head);
    // Whether the request lets the connection stay open after its answer.
    bool requestAllowsKeepAlive(const QByteArray& httpVersion) const;
    void sendResponse();
    void pump();
    void finishBody();

    QTcpSocket* m_socket;
    const bool m_keepAlive;
    QByteArray m_head; // bytes received and not yet taken as a request
    bool m_requestSeen = false;
    bool m_closeAfterAnswer = true;
    FakeRequest m_request;
    FakeRoute m_route;
    std::unique_ptr<QIODevice> m_body;
    qint64 m_bodyLeft = 0;
    QTimer m_paceTimer;
};
