/*
 * Gives the built-in version only when the asked path resolves to the running executable.
 * Canonical paths make links and relative forms compare equal, and a path that does not resolve
 * gets the blank.
 */
#include "core/platform/fileversion.h"

#include "version.h"

#include <QCoreApplication>
#include <QFileInfo>

QString fileVersionText(const QString& executablePath)
{
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString asked = QFileInfo(executablePath).canonicalFilePath();
    if (!asked.isEmpty() && asked == own)
        return QStringLiteral(QUAVERLY_VERSION);
    return QStringLiteral(" ");
}
