#pragma once

#include <QString>

// What a test of the conversion left behind: child processes still alive after a few seconds'
// grace, and anything in the base folder of the run's temporary folders. Empty when nothing is.
QString LeftBehind(const QString& tempBase);
