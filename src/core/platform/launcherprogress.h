#pragma once

#include <memory>

// The run's progress on the program's launcher or taskbar button, where the desktop offers it.
// Each system has a file of its own (launcherprogress_linux.cpp, launcherprogress_win.cpp).
class LauncherProgress {
public:
    virtual ~LauncherProgress() = default;
    // fraction from 0 to 1.
    virtual void show(double fraction) = 0;
    virtual void hide() = 0;
};

std::unique_ptr<LauncherProgress> makeLauncherProgress();
