#pragma once

#include <QString>

// Copies one file out of a zip archive (read with libzip, in the release check plugin) into destination, at most
// maxBytes of it; error says why not. Only the named entry is written, so no name inside the archive can place a file
// anywhere else.
bool extractZipEntry(
    const QString& zipPath, const QString& entryName, const QString& destination, qint64 maxBytes, QString& error);

// Unpacks a whole zip archive into folder, at most maxBytes and 10,000 entries in all (with libzip, in the release
// check plugin); an entry whose path leaves the folder or a symbolic link out of it refuses the whole archive. error says why not.
bool extractZipTree(const QString& zipPath, const QString& folder, qint64 maxBytes, QString& error);
