/*
 * Reads each process's status from /proc and filters it against this test process, so a test can
 * check whether child processes or a process group are still alive. Each call rescans all of
 * /proc.
 */
#include "tools/childprocesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

struct ProcessStatus {
    qint64 pid = 0;
    char state = '?';
    qint64 parent = 0;
    qint64 group = 0;
};

// /proc/PID/stat: "pid (name) state ppid pgrp ..."; the name may hold spaces and parentheses,
// so the fields are read after its last ")".
QList<ProcessStatus> allProcesses()
{
    QList<ProcessStatus> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // Only numeric entries of /proc are processes.
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const QByteArray line = stat.readAll();
        // Skipping ") " leaves "state ppid pgrp ..."; e.g. "42 (a b) S 7 42" gives the fields S, 7
        // and 42.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 3 || fields.at(0).isEmpty())
            continue;
        // The state is the first character of its field.
        processes.append({ pid, fields.at(0).at(0), fields.at(1).toLongLong(), fields.at(2).toLongLong() });
    }
    return processes;
}

} // namespace

QList<qint64> liveChildProcesses()
{
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> children;
    for (const ProcessStatus& process : allProcesses()) {
        if (process.parent == self && process.state != 'Z')
            children.append(process.pid);
    }
    return children;
}

bool processGroupAlive(qint64 pgid)
{
    for (const ProcessStatus& process : allProcesses()) {
        if (process.group == pgid && process.state != 'Z')
            return true;
    }
    return false;
}
