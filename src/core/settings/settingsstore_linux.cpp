/*
 * Outside Windows, the user store is a JSON file: a fixed relative name is added to the generic
 * configuration folder that Qt reports, and the path is passed to openFile.
 */
#include "core/settings/settingsstore.h"

#include <QStandardPaths>

std::unique_ptr<SettingsStore> SettingsStore::openUserStore(std::function<void(const QString&)> problems)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return openFile(folder + QStringLiteral("/Orvenna/Quaverly.json"), std::move(problems));
}
