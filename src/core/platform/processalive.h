#pragma once

#include <QtGlobal>

// True while a process with this id exists. Used to tell the leftovers of a program that died
// (its temporary files and folders carry its process id) from those of one still running; an
// id reused by an unrelated process only makes a leftover wait for a later start.
bool isProcessRunning(qint64 pid);
