#pragma once

#include "core/platform/apppaths.h"

class DesktopNotifier;
class PowerControl;
class QNetworkAccessManager;
class SettingsStore;
class TextLookup;
class UserSettings;

// What the windows and the conversion share for the whole run. Tests build their own, with a
// settings file, a program folder, a power-off recorder and a notice recorder of their own.
struct AppServices {
    SettingsStore& settings;
    UserSettings& userSettings;
    TextLookup& texts;
    AppPaths paths;
    PowerControl& power;
    // The one network access manager of the program: page fetches, downloads, update checks.
    QNetworkAccessManager& network;
    DesktopNotifier& notifier;
};
