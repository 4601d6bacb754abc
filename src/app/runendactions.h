#pragma once

#include "core/run/runending.h"

class AppPaths;
class BatchRunSettings;
class CompletionSound;
class PowerControl;

// What the program does when a run has ended, as the settings stand then: the computer is
// powered off when the shutdown box is ticked, then the completion sound is played when the
// sound box is ticked and the sound file is there; the run reports its end once the sound has
// ended. A session that is ending (a logout, a kill) never powers the computer off, whatever
// the settings say: the session is ending, not the user's work.
class RunEndActions final : public RunEnding {
    Q_OBJECT
public:
    RunEndActions(const BatchRunSettings& settings, PowerControl& power, const AppPaths& paths, CompletionSound& sound,
        QObject* parent = nullptr);

    // Test seam: the sound is recorded instead of played.
    void setCompletionSound(CompletionSound& sound) { m_sound = &sound; }
    // The system asks the program to end: no run powers the computer off from now on.
    void sessionEnding() { m_sessionEnding = true; }

    void start() override;

private:
    const BatchRunSettings& m_settings;
    PowerControl& m_power;
    const AppPaths& m_paths;
    CompletionSound* m_sound;
    bool m_sessionEnding = false;
};
