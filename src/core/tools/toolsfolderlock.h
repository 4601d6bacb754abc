#pragma once

#include "core/platform/ownerlock.h"

#include <QString>

#include <memory>

// Which program updates the tools folder: the one holding the lock file in it. Two windows (or two
// users' programs sharing a folder) that update at the same time would otherwise download into
// the same ".part" folder and remove it under each other. The lock goes with its holder, however
// that ends; one left by a program that died is taken over.
struct ToolsFolderLock {
    enum class Outcome {
        Taken,
        HeldByAnother, // another running program is updating the tools
        CannotWrite, // the tools folder is missing or cannot be written
    };
    Outcome outcome = Outcome::CannotWrite;
    // Shared: whatever still works in the folder for its holder keeps the lock until it is done.
    std::shared_ptr<OwnerLock> lock;

    static ToolsFolderLock take(const QString& toolsFolder);
    // The lock file in the tools folder.
    static QString path(const QString& toolsFolder);
};
