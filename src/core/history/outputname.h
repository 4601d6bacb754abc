#pragma once

#include <QString>

// Which file system's rules a name must follow. Windows refuses more characters and some names.
enum class OutputNameRules {
    Posix,
    Windows,
#ifdef Q_OS_WIN
    Native = Windows,
#else
    Native = Posix,
#endif
};

// The base name of a row's temporary and output files: its title with every "%" taken out, made
// into one visible name the file system takes. Characters a name cannot hold or that would make
// it a path (control characters such as a line break, "/" and "\"), and the bidirectional
// controls that would show the name in another order than it has (a right-to-left override
// can make "...3pm.exe" look like "...exe.mp3"), become "_". Leading dots, which would hide the
// file, become "_"; a title with nothing left becomes "Unknown Video Title". On Windows also
// < > : " | ? * become "_", trailing dots and spaces go, and reserved device names (CON, NUL,
// COM1...) get a leading "_". A name too long for the file system is cut, at a character
// boundary, so that it still fits with the longest extension the program adds. Nothing else
// changes: spaces, quotes and "$" are harmless in a name never handed to a shell.
QString outputBaseName(const QString& title, OutputNameRules rules = OutputNameRules::Native);

// The file name baseName + suffix + "." + extension (suffix such as " (2)", or empty), the base
// name cut at a character boundary where the whole would not fit one name of the file system.
QString outputFileName(const QString& baseName, const QString& suffix, const QString& extension);
