/*
 * Opens zip archives read-only with their consistency checked, and streams one entry into a file
 * under a byte limit, reporting Copied, Damaged or CannotWrite.
 */
#include "plugins/releasechecks/ziparchive.h"

#include <QByteArray>
#include <QFile>

ZipArchive openZipArchive(const QString& zipPath, QString& error)
{
    int openError = 0;
    ZipArchive archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive)
        error = QStringLiteral("%1 is not a readable zip archive").arg(zipPath);
    return archive;
}

EntryCopy copyZipEntry(zip_file_t* entry, QFile& out, quint64 limit)
{
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    quint64 written = 0;
    for (;;) {
        const zip_int64_t count = zip_fread(entry, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (count < 0)
            return EntryCopy::Damaged;
        if (count == 0)
            break;
        written += static_cast<quint64>(count);
        // written is counted before the write, so a read that crosses the limit is refused
        // unwritten. With a limit of 100 and a first read of 256 KiB, nothing reaches out.
        if (written > limit || out.write(buffer.constData(), count) != count)
            return EntryCopy::CannotWrite;
    }
    return out.flush() ? EntryCopy::Copied : EntryCopy::CannotWrite;
}
