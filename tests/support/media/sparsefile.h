#pragma once

#include <QByteArray>
#include <QString>

// Makes a file of the given size that takes no disk space (zero bytes), ending in tail: a stand-in
// for a huge download that is made at once. False when the file cannot be written.
bool writeSparseFile(const QString& path, qint64 size, const QByteArray& tail = {});
