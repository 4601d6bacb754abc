#pragma once

#include <QByteArray>
#include <QString>

// Deletes the file even when it is read-only; true when no file of that name exists afterwards
// (a missing file is no error).
bool forceDeleteFile(const QString& path);

// The whole file as bytes; empty when it is missing or empty. A file that exists but cannot be
// read throws std::runtime_error.
QByteArray readFileToBytes(const QString& path);

// Size in bytes, or -1 when there is no such file.
qint64 fileSize64(const QString& path);
