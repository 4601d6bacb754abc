#pragma once

#include "core/tools/toolsfolder.h"

#include <QString>

// Moves a verified, smoke-tested tool from its ".part" folder to target inside the tools folder,
// in one step (an exchange of the two names) where the file system allows it; elsewhere the
// previous copy is moved aside first, put back when the new one cannot be moved in, and removed
// once it is. Then the record notes the tool (name, version, SHA-256, source) and the time of the
// check. error says why it failed; nothing changed then.
bool placeTool(const QString& toolsFolder, const QString& downloaded, const QString& target, const QString& toolName,
    const InstalledTool& installed, QString& error);

// After a placement was killed between its two renames, target is missing and its previous copy
// (the one the record still names) is kept aside: puts that copy back. True when it did.
bool restoreInterruptedPlacement(const QString& target);
