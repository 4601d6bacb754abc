#include "core/platform/childprocess.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

ChildProcess::ChildProcess(QObject* parent)
    : QProcess(parent)
{
    setStandardInputFile(QProcess::nullDevice());
    // Runs in the child between fork and exec: the child leads a new group that its own
    // children (a script's commands, a tool's helpers) inherit.
    setChildProcessModifier([] { ::setpgid(0, 0); });
}

void ChildProcess::killGroup()
{
    if (state() == QProcess::NotRunning)
        return;
    const auto pid = static_cast<pid_t>(processId());
    if (pid <= 0)
        return;
    // While the child is not yet reaped its pid cannot be reused, so both signals reach only
    // our child and its group. The child itself is signalled too in case it has not yet made
    // its group (killed between fork and setpgid).
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}
