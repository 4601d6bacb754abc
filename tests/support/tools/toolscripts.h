#pragma once

#include <QByteArray>
#include <QString>

// Fake outside tools: a small POSIX shell script placed where the program looks for the tool.
// Writes "#!/bin/sh" and body to path (folders made as needed), executable by its owner, and
// returns path; empty when it could not be written.
QString installToolScript(const QString& path, const QByteArray& body);

// A text safe to put into a script between single quotes.
QByteArray shellQuoted(const QString& text);
