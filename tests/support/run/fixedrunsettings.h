/*
 * Implements BatchRunSettings by returning public fields that a test assigns directly, so each
 * setting a batch run reads can be fixed per test.
 */
#pragma once

#include "core/settings/batchrunsettings.h"

// The settings a batch run reads, as plain fields a test sets.
class FixedRunSettings final : public BatchRunSettings {
public:
    QString outputFolder() const override { return folder; }
    EncoderSettings encoderSettings() const override { return encoder; }
    int conversionsAtOnce() const override { return atOnce; }
    bool powerOffWhenDone() const override { return powerOff; }
    bool playSoundWhenDone() const override { return sound; }
    bool skipConvertedBefore() const override { return skipConverted; }
    CookieSource cookieSource() const override { return cookies; }

    QString folder;
    EncoderSettings encoder;
    bool powerOff = false;
    bool sound = false;
    bool skipConverted = false;
    // Starts at 1, so unless a test raises it the run is told to do one conversion at a time.
    int atOnce = 1;
    CookieSource cookies;
};
