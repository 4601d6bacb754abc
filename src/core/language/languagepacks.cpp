#include "core/language/languagepacks.h"

#include "core/platform/apppaths.h"

#include <QDir>

#include <algorithm>

namespace {

const QString packSuffix = QStringLiteral(".ini");

} // namespace

QString languagePackFolder(const AppPaths& paths)
{
    return withTrailingSeparator(paths.dataPath(QStringLiteral("Langs")));
}

QStringList listLanguagePacks(const QString& folder)
{
    // The ending must match exactly: the pack is later opened as name + ".ini", which on a
    // case-sensitive file system would miss "Name.INI". Hidden and system files count too.
    const QDir packs(folder, QLatin1Char('*') + packSuffix, QDir::NoSort,
                     QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    QStringList names;
    for (const QString& fileName : packs.entryList())
        names.append(fileName.chopped(packSuffix.size()));
    // Names differing only in letter case still get a fixed order.
    std::sort(names.begin(), names.end(), [](const QString& left, const QString& right) {
        const int caseless = left.compare(right, Qt::CaseInsensitive);
        return caseless != 0 ? caseless < 0 : left < right;
    });
    return names;
}

QString languagePackFile(const QString& folder, const QString& name)
{
    return folder + name + packSuffix;
}

QString startupLanguageChoice(const QStringList& packs, const QString& stored)
{
    const QString wanted = stored.isEmpty() ? QStringLiteral("English") : stored;
    return packs.contains(wanted, Qt::CaseSensitive) ? wanted : QString();
}
