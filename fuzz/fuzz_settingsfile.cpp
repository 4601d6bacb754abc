// Any bytes as the settings file: reads give a value or nothing, never a crash; a file that is
// no settings object is set aside and reported once.
#include "core/settings/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_settingsfile";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Quaverly.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    int reports = 0;
    SettingsFile settings(path, [&reports](const QString&) { ++reports; });
    for (const QString& key : { QStringLiteral("cbBitrate"), QStringLiteral("Language"), QStringLiteral("Lv") })
        (void)settings.read(key);
    if (reports > 1)
        std::abort();
    for (const QString& entry : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(entry));
    return 0;
}
