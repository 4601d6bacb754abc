#pragma once

#include <QString>

// Hands an address or a file to the desktop ("open"); failures are ignored.
void openWithShell(const QString& target);
// Opens the folder in the file browser when it exists; otherwise nothing.
void openFolderInShell(const QString& folder);
// Opens a local file with the desktop's program for it, when it exists.
void openFileInShell(const QString& path);
