#include "app/startupsettings.h"

#include "core/language/languagepacks.h"
#include "core/services/appservices.h"
#include "core/settings/usersettings.h"
#include "ui/language/languagechoice.h"

namespace {

// An on/off choice of the settings dialog and the state its box has before anything is restored.
struct OnOffChoice {
    bool (UserSettings::*read)() const;
    void (UserSettings::*write)(bool);
    bool firstState;
};

// In the order the dialog restored its boxes.
constexpr OnOffChoice onOffChoices[] = {
    { &UserSettings::playSoundWhenDone, &UserSettings::setPlaySoundWhenDone, true },
    { &UserSettings::powerOffWhenDone, &UserSettings::setPowerOffWhenDone, false },
    { &UserSettings::notifyOnNewVersion, &UserSettings::setNotifyOnNewVersion, true },
    { &UserSettings::keepToolsUpToDate, &UserSettings::setKeepToolsUpToDate, true },
};

void chooseStartupLanguage(AppServices& services)
{
    const QStringList packs = listLanguagePacks(languagePackFolder(services.paths));
    useLanguagePack(services, startupLanguageChoice(packs, services.userSettings.language()));
}

} // namespace

void settleSettingsAtStart(AppServices& services)
{
    chooseStartupLanguage(services);
    UserSettings& settings = services.userSettings;
    for (const OnOffChoice& choice : onOffChoices) {
        const bool stored = (settings.*choice.read)();
        if (stored != choice.firstState)
            (settings.*choice.write)(stored);
    }
}
