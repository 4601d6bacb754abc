#pragma once

#include <QString>

// The base name of a row's temporary and output files: its title with every "%" taken out, made
// into one name the file system takes. Characters a name cannot hold or that would make it a
// path (control characters such as a line break, "/" and "\") become "_", and a name too long
// for the file system is cut, at a character boundary, so that it still fits with the longest
// extension the program adds. Nothing else changes: spaces, quotes, "$" and dots are
// harmless in a name that is never handed to a shell and always follows a folder.
QString outputBaseName(const QString& title);
