/*
 * Powers Windows off by enabling the shutdown privilege in this process's token, then asking
 * ExitWindowsEx for a forced power-off.
 */
#include "core/platform/power.h"

#include <windows.h>

namespace {

class WindowsPowerControl final : public PowerControl {
public:
    bool powerOff() override
    {
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            TOKEN_PRIVILEGES privileges{};
            if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
                privileges.PrivilegeCount = 1;
                privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
                // A failed lookup or adjustment is not checked here: ExitWindowsEx then fails by
                // itself, and its result is the answer.
                AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
            }
            CloseHandle(token);
        }
        return ExitWindowsEx(EWX_POWEROFF | EWX_FORCE, 0) != 0;
    }
};

} // namespace

std::unique_ptr<PowerControl> createSystemPowerControl()
{
    return std::make_unique<WindowsPowerControl>();
}
