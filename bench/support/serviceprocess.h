#pragma once

#include "toolprocess.h"

#include <QStringList>
#include <QUrl>

// The fake video service as a process of its own (the fakevideoservice executable beside the
// benchmark), so that serving costs the measured process nothing. It listens on 127.0.0.1 and
// is ended with this object.
class ServiceProcess {
public:
    // Starts it with these options (--media URL=FILE ...); false when it did not report its
    // port within ten seconds. This process and its tools stop using any proxy.
    bool start(const QStringList& options);
    quint16 port() const { return m_port; }
    // http://127.0.0.1:PORT/path
    QUrl url(const QString& path) const;

private:
    BenchProcess m_process;
    quint16 m_port = 0;
};
