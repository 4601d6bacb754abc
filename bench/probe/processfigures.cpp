/*
 * Reads the clock and memory figures straight from the kernel.
 */
#include "processfigures.h"

#include <QFile>

#include <ctime>

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Example: 3 s and 500 ns give 3000000500.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double processMemoryMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a field from matching a longer field name that begins with it.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) // "VmHWM:     12345 kB"
            return line.mid(prefix.size()).trimmed().split(' ').constFirst().toDouble() / 1024;
    }
    return -1;
}
