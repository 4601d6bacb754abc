#pragma once

#include <QString>

// The program's own version ("1.6.0.0") for the running executable's path; a single blank for
// any other file (only our own executable carries a version we can read portably).
QString fileVersionText(const QString& executablePath);
