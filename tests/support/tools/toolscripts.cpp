/*
 * Writes executable POSIX shell scripts to disk and quotes text for use inside them.
 */
#include "tools/toolscripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString installToolScript(const QString& path, const QByteArray& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    script.write("#!/bin/sh\n" + body + '\n');
    script.close();
    if (!script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    return path;
}

QByteArray shellQuoted(const QString& text)
{
    QByteArray quoted = text.toUtf8();
    // Each quote closes the quoted run, adds an escaped quote and reopens the run; for example
    // it's becomes 'it'\''s'.
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}
