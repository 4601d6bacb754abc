#pragma once

#include "core/settings/cookiesource.h"
#include "core/settings/encodersettings.h"

#include <QString>

// The settings a batch run reads at the moment it needs them, so a change made during a run
// applies from the next row that reaches that step. The windows implement it from their
// controls; tests implement it with plain values.
inline constexpr int maximumConversionsAtOnce = 8;

class BatchRunSettings {
public:
    virtual ~BatchRunSettings() = default;

    // The output folder, with a trailing separator.
    virtual QString outputFolder() const = 0;
    virtual EncoderSettings encoderSettings() const = 0;
    // How many rows may convert at the same time (1 to maximumConversionsAtOnce); read when a
    // run starts.
    virtual int conversionsAtOnce() const = 0;
    // Read when the run ends.
    virtual bool powerOffWhenDone() const = 0;
    virtual bool playSoundWhenDone() const = 0;
    // Whether a row whose video was converted before to the same format into the same folder,
    // its file still there, ends at once instead of being converted again. Read when a row
    // starts; off unless the user turned it on.
    virtual bool skipConvertedBefore() const { return false; }
    // The user's cookies for YouTube; read for every resolver run.
    virtual CookieSource cookieSource() const = 0;
};
