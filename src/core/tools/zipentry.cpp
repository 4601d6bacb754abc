#include "core/tools/zipentry.h"

#include <QFile>

#include <zip.h>

#include <memory>

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

} // namespace

bool extractZipEntry(
    const QString& zipPath, const QString& entryName, const QString& destination, qint64 maxBytes, QString& error)
{
    int openError = 0;
    const std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        error = QStringLiteral("%1 is not a readable zip archive").arg(zipPath);
        return false;
    }
    const QByteArray name = entryName.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive.get(), name.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        error = QStringLiteral("the archive holds no %1").arg(entryName);
        return false;
    }
    if (stat.size > static_cast<zip_uint64_t>(maxBytes)) {
        error = QStringLiteral("%1 in the archive is larger than %2 bytes").arg(entryName).arg(maxBytes);
        return false;
    }
    const std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen(archive.get(), name.constData(), 0));
    QFile out(destination);
    if (!entry || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("cannot unpack %1").arg(entryName);
        return false;
    }
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const zip_int64_t count = zip_fread(entry.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (count < 0) {
            error = QStringLiteral("%1 in the archive is damaged").arg(entryName);
            out.remove();
            return false;
        }
        if (count == 0)
            break;
        written += count;
        if (written > maxBytes || out.write(buffer.constData(), count) != count) {
            error = QStringLiteral("cannot unpack %1").arg(entryName);
            out.remove();
            return false;
        }
    }
    if (!out.flush()) {
        error = QStringLiteral("cannot unpack %1").arg(entryName);
        out.remove();
        return false;
    }
    return true;
}
