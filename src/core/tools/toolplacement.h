#pragma once

#include "core/tools/toolsfolder.h"

#include <QString>

// Removes a tool's file, or its folder with all it holds.
void removeInstalled(const QString& path);

// Moves a verified, smoke-tested tool (a file or an unpacked folder) from its ".part" folder to target
// inside the tools folder:
// the previous copy is moved aside first and put back when the new one cannot be moved in, and
// removed once it is. Then the record notes the tool (name, version, SHA-256, source) and the
// time of the check. error says why it failed; nothing changed then.
bool placeTool(const QString& toolsFolder, const QString& downloaded, const QString& target, const QString& toolName,
    const InstalledTool& installed, QString& error);
