// The taskbar button's progress (ITaskbarList3) needs the window's handle and a COM object of
// the window's thread; until that is wired, the taskbar shows no progress.

#include "core/platform/launcherprogress.h"

namespace {

class NoLauncherProgress final : public LauncherProgress {
public:
    void show(double) override { }
    void hide() override { }
};

} // namespace

std::unique_ptr<LauncherProgress> makeLauncherProgress()
{
    return std::make_unique<NoLauncherProgress>();
}
