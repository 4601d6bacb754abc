/*
 * On Windows, the user store is a registry key read through QSettings in native format. Each write
 * is synced at once, and any value that is not text is read as a 32-bit integer.
 */
#include "core/settings/settingsstore.h"

#include <QSettings>

namespace {

// HKEY_CURRENT_USER\Software\Orvenna\Quaverly\: text as REG_SZ, integers as REG_DWORD.
class RegistrySettings final : public SettingsBackend {
public:
    std::optional<StoredValue> read(const QString& name) override
    {
        const QVariant value = m_registry.value(name);
        // An invalid QVariant means the name has no value under the key.
        if (!value.isValid())
            return std::nullopt;
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        // Any value that is not a string goes through toInt, so a DWORD 7 reads as 7 and a value
        // that does not convert reads as 0.
        return static_cast<qint32>(value.toInt());
    }

    void write(const QString& name, const StoredValue& value) override
    {
        if (const auto* text = std::get_if<QString>(&value))
            m_registry.setValue(name, *text);
        else
            m_registry.setValue(name, std::get<qint32>(value));
        // Pushes the change to the registry at once. Its status is not checked, in line with the
        // backend rule that failures are dropped.
        m_registry.sync();
    }

private:
    QSettings m_registry{QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvenna\\Quaverly"), QSettings::NativeFormat};
};

} // namespace

std::unique_ptr<SettingsStore> SettingsStore::openUserStore(std::function<void(const QString&)> /*problems: the registry has no file to set aside*/)
{
    return std::make_unique<SettingsStore>(std::make_unique<RegistrySettings>());
}
