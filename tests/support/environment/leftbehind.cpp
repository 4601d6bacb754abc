/*
 * Builds one comma-separated report of a run's leftovers: the child processes still alive, then
 * every entry in the temporary base folder.
 */
#include "environment/leftbehind.h"

#include "tools/childprocesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStringList>
#include <QTest>

QString LeftBehind(const QString& tempBase)
{
    const QDeadlineTimer grace(5000);
    // Polls every 50 ms; processes still alive after five seconds count as left behind.
    while (!liveChildProcesses().isEmpty() && !grace.hasExpired())
        QTest::qWait(50);
    QStringList found;
    for (const qint64 pid : liveChildProcesses())
        found.append(QStringLiteral("process %1").arg(pid));
    found += QDir(tempBase).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return found.join(QStringLiteral(", "));
}
