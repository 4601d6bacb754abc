#include "core/platform/childprocess.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

ChildProcess::ChildProcess(QObject* parent)
    : QProcess(parent)
{
    setStandardInputFile(QProcess::nullDevice());
    const pid_t parentPid = ::getpid();
    // Runs in the child between fork and exec (only async-signal-safe calls): the child leads
    // a new group that its own children (a script's commands, a tool's helpers) inherit, and
    // the kernel kills it when this program dies, however it dies (SIGKILL, a crash, a logout).
    // A program that died before the request took effect is seen as a changed parent.
    setChildProcessModifier([parentPid] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parentPid)
            ::_exit(127);
    });
    // A tool that ends may leave helpers of its own in its group (a script's background
    // commands): they go with it. The group keeps its id while any member lives, so the id
    // still names only the tool's own group.
    connect(this, &QProcess::finished, this, [this] {
        if (m_groupId > 0)
            ::kill(-static_cast<pid_t>(m_groupId), SIGKILL);
        m_groupId = 0;
    });
    connect(this, &QProcess::started, this, [this] { m_groupId = processId(); });
}

ChildProcess::~ChildProcess()
{
    killGroup();
    blockSignals(true);
}

void ChildProcess::killGroup()
{
    const auto pid = static_cast<pid_t>(processId());
    if (state() == QProcess::NotRunning || pid <= 0) {
        // The leader has gone; what is left of its group goes now.
        if (m_groupId > 0)
            ::kill(-static_cast<pid_t>(m_groupId), SIGKILL);
        m_groupId = 0;
        return;
    }
    // While the child is not yet reaped its pid cannot be reused, so both signals reach only
    // our child and its group. The child itself is signalled too in case it has not yet made
    // its group (killed between fork and setpgid).
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}
