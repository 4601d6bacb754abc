#pragma once

#include <QString>
#include <QStringList>

class AppPaths;

// The folder of the language packs, with a trailing separator: "Langs" beside the program, or
// the installed one when the program has none beside it.
QString languagePackFolder(const AppPaths& paths);

// The names of the packs in folder: its files ending in ".ini", without that ending. Sorted by
// name ignoring letter case, so the list does not depend on the file system's order. A missing
// or unreadable folder gives no names.
QStringList listLanguagePacks(const QString& folder);

// The file of the pack of that name in folder. An empty name gives a path that names no pack.
QString languagePackFile(const QString& folder, const QString& name);

// The pack a start chooses from the packs listed and the stored choice: the stored name, or
// "English" when none is stored (or it is empty), if a pack of exactly that name, letter case
// included, is listed; otherwise none (empty: the built-in texts).
QString startupLanguageChoice(const QStringList& packs, const QString& stored);
