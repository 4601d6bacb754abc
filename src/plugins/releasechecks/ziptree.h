#pragma once

#include <QString>

// Unpacks a whole zip archive into folder (made when missing), at most maxBytes unpacked in all
// and at most 10,000 entries.
// Every name is checked before anything is written: an entry whose path leaves the folder (an
// absolute path, a ".." step, a drive or a backslash) or a symbolic link that points anywhere but
// down into the folder refuses the whole archive. Entries marked executable stay executable.
// error says why it failed; what was written by then is left for the caller to remove.
bool unzipTree(const QString& zipPath, const QString& folder, qint64 maxBytes, QString& error);
