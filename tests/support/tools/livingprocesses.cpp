/*
 * Finds processes other than this one whose command line contains the marker by reading each
 * numeric /proc entry's cmdline and stat files, and skips zombies and processes whose files cannot
 * be opened.
 */
#include "tools/livingprocesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QList<qint64> processesMentioning(const QString& marker)
{
    QList<qint64> found;
    const QByteArray wanted = marker.toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray state = stat.readAll();
        // The state letter sits two bytes past the last ')', because the command name in
        // parentheses may itself hold ')' or spaces.
        const qsizetype close = state.lastIndexOf(')');
        if (close < 0 || state.mid(close + 2, 1) == "Z")
            continue;
        if (cmdline.readAll().replace('\0', ' ').contains(wanted))
            found.append(pid);
    }
    return found;
}
