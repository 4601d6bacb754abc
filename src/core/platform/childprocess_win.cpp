#include "core/platform/childprocess.h"

#include <windows.h>

namespace {

// A job object that ends every process in it when its last handle closes, which the system
// does when this program ends, however it ends.
HANDLE makeKillOnCloseJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

} // namespace

ChildProcess::ChildProcess(QObject* parent)
    : QProcess(parent)
    , m_job(makeKillOnCloseJob())
{
    setStandardInputFile(QProcess::nullDevice());
    setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NEW_PROCESS_GROUP; });
    // Into the job as soon as it runs; the helpers it starts from then on are in the job too.
    connect(this, &QProcess::started, this, [this] {
        HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId()));
        if (!process)
            return;
        if (m_job)
            AssignProcessToJobObject(static_cast<HANDLE>(m_job), process);
        CloseHandle(process);
    });
    // Helpers the tool left running end with it.
    connect(this, &QProcess::finished, this, [this] {
        if (m_job)
            TerminateJobObject(static_cast<HANDLE>(m_job), 1);
    });
}

ChildProcess::~ChildProcess()
{
    killGroup();
    blockSignals(true);
    if (m_job)
        CloseHandle(static_cast<HANDLE>(m_job));
}

void ChildProcess::killGroup()
{
    // Ends the tool and every process it started.
    if (m_job)
        TerminateJobObject(static_cast<HANDLE>(m_job), 1);
    if (state() != QProcess::NotRunning)
        kill();
}
