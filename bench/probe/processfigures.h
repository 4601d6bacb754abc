#pragma once

#include <QtGlobal>

// Figures of this process that every benchmark program reads, the empty window included (so
// this needs nothing but Qt Core).

// The system's monotonic clock (CLOCK_MONOTONIC) in nanoseconds: the same in every process, so a
// time taken here can be set against one taken by the process that started this one.
qint64 monotonicNanoseconds();

// A "Vm..." line of /proc/self/status (VmHWM: peak resident memory, VmRSS: resident now) in
// MiB; -1 when it cannot be read.
double processMemoryMiB(const char* field);
