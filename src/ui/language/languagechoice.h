#pragma once

#include <QString>

struct AppServices;

// Makes the named pack the user's language: stores the name as the choice and points the text
// lookup at the pack (an empty name: no pack, the built-in texts). Applying it to the windows
// is left to the caller.
void useLanguagePack(AppServices& services, const QString& name);
