#pragma once

#include "core/platform/desktopnotifier.h"

#include <memory>

// The desktop's real notification service of this operating system: the freedesktop service on
// the session bus on Linux, the tray balloon on Windows.
std::unique_ptr<DesktopNotifier> createSystemNotifier();
