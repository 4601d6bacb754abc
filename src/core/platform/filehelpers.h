#pragma once

#include <QString>

// Size in bytes, or -1 when there is no such file.
qint64 fileSize64(const QString& path);
