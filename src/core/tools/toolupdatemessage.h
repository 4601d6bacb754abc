#pragma once

#include "core/tools/toolupdateresult.h"

#include <QString>

class TextLookup;

// The answer to "Update YouTube tools" in the chosen language: the version installed, that the
// tools are up to date, or why the update failed (with the technical detail on a line below).
QString toolUpdateMessage(const ToolUpdateResult& result, const TextLookup& texts);
