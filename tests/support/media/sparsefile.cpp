/*
 * Grows the file to size with resize, then writes tail at its very end; each step must succeed for
 * a true result.
 */
#include "media/sparsefile.h"

#include <QFile>

bool writeSparseFile(const QString& path, qint64 size, const QByteArray& tail)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size) && file.seek(size - tail.size())
        && file.write(tail) == tail.size();
}
