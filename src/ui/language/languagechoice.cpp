/*
 * Stores the chosen pack name in the user settings, then points the text lookup at that pack's
 * file in the pack folder.
 */
#include "ui/language/languagechoice.h"

#include "core/language/languagepacks.h"
#include "core/language/textlookup.h"
#include "core/services/appservices.h"
#include "core/settings/usersettings.h"

void useLanguagePack(AppServices& services, const QString& name)
{
    services.userSettings.setLanguage(name);
    services.texts.setLanguageFile(languagePackFile(languagePackFolder(services.paths), name));
}
