#pragma once

struct AppServices;

// What a start settles from the user's settings before any window is built:
// - the language: the pack startupLanguageChoice gives is stored as the choice (every start
//   writes it, empty when none is chosen) and made the current pack of the text lookup;
// - the on/off choices the settings dialog shows: each one stored with a value other than the
//   box's first state is stored again, as restoring the boxes always did, so a start writes
//   what it always wrote.
// The windows then only read the settings.
void settleSettingsAtStart(AppServices& services);
