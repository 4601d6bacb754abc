#pragma once

#include <QString>

#include <zip.h>

#include <memory>

class QFile;

// Owners for libzip's handles, so every early return closes what was opened.
struct ZipArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipEntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;
using ZipEntry = std::unique_ptr<zip_file_t, ZipEntryCloser>;

// The archive at zipPath, read-only with its consistency checked; null, with error saying so,
// when it is not a readable zip archive.
ZipArchive openZipArchive(const QString& zipPath, QString& error);

enum class EntryCopy { Copied, Damaged, CannotWrite };
// Streams an opened entry into out and flushes it. More than limit bytes is CannotWrite: the size
// the archive stated was what was checked, and a longer stream is not taken on trust.
EntryCopy copyZipEntry(zip_file_t* entry, QFile& out, quint64 limit);
