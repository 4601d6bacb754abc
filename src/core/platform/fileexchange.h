#pragma once

#include <QString>

// Swaps the names of two existing files in one step: afterwards each name holds what the other
// held, and at no moment is either name missing. False when the platform or the file system
// cannot do that (nothing changed then); the caller falls back to renames of its own.
bool exchangeFiles(const QString& first, const QString& second);
