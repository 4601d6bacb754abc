#pragma once

#include "http/fakeroute.h"
#include "http/fakerequest.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QIODevice;
class QTcpSocket;

// One client connection of the fake video service: reads one request, reports it, and sends the
// answer the service picks, streaming the body with back-pressure (at most a few hundred KiB wait
// in the socket). One request per connection; the answer says "Connection: close".
class FakeHttpConnection final : public QObject {
    Q_OBJECT
public:
    // Takes the socket over; deletes itself when the client disconnects.
    FakeHttpConnection(QTcpSocket* socket, QObject* parent);
    ~FakeHttpConnection() override;

    void respond(const FakeRoute& route);

Q_SIGNALS:
    void requestReceived(const FakeRequest& request);

private:
    void readRequest();
    bool parseRequest(const QByteArray& head);
    void sendResponse();
    void pump();
    void finishBody();

    QTcpSocket* m_socket;
    QByteArray m_head;
    bool m_requestSeen = false;
    FakeRequest m_request;
    FakeRoute m_route;
    std::unique_ptr<QIODevice> m_body;
    qint64 m_bodyLeft = 0;
    QTimer m_paceTimer;
};
