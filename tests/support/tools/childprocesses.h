#pragma once

#include <QList>

// What is left of the processes a test started (Linux, from /proc). Zombies are not counted:
// they have ended and only wait to be reaped.

// Living processes whose parent is this test process.
QList<qint64> liveChildProcesses();

// True while any living process belongs to the process group pgid.
bool processGroupAlive(qint64 pgid);
