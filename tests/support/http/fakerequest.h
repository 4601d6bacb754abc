#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrl>

// One request the fake video service received, as it arrived.
struct FakeRequest {
    QByteArray method;
    // Absolute address: taken from the request line in proxy form, else built from the Host
    // header. For CONNECT it is "https://host:port".
    QUrl url;
    // The request line carried an absolute address (or was a CONNECT): it came as a proxy request.
    bool viaProxy = false;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The value of the first header of that name (letter case ignored); empty when absent.
    QByteArray header(const QByteArray& name) const;
    // Host (lower case) and path, e.g. "www.youtube.com/watch".
    QString hostAndPath() const;
};

Q_DECLARE_METATYPE(FakeRequest)
