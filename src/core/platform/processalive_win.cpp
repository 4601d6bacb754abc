/*
 * Checks a process id on Windows by opening the process with only the limited query right.
 */
#include "core/platform/processalive.h"

#include <windows.h>

bool isProcessRunning(qint64 pid)
{
    if (pid <= 0 || pid > MAXDWORD)
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    // A process that has exited can still be opened while any handle to it is held, so the exit
    // code decides.
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}
