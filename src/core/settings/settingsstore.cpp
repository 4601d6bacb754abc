#include "core/settings/settingsstore.h"

#include "core/settings/settingsfile.h"

namespace {

[[noreturn]] void throwTypeError(const QString& name, const char* wanted)
{
    throw SettingsTypeError("Invalid data type for '" + name.toStdString() + "': the stored value is not " + wanted);
}

} // namespace

SettingsStore::SettingsStore(std::unique_ptr<SettingsBackend> backend)
    : m_backend(std::move(backend))
{
}

std::unique_ptr<SettingsStore> SettingsStore::openFile(const QString& path, std::function<void(const QString&)> problems)
{
    return std::make_unique<SettingsStore>(std::make_unique<SettingsFile>(path, std::move(problems)));
}

bool SettingsStore::RegValueExists(const QString& name) const
{
    return m_backend->read(name).has_value();
}

QString SettingsStore::RegReadString(const QString& name) const
{
    const auto value = m_backend->read(name);
    if (!value)
        return {};
    if (const auto* text = std::get_if<QString>(&*value))
        return *text;
    throwTypeError(name, "text");
}

qint32 SettingsStore::RegReadInteger(const QString& name) const
{
    const auto value = m_backend->read(name);
    if (!value)
        return 1;
    if (const auto* number = std::get_if<qint32>(&*value))
        return *number;
    throwTypeError(name, "a number");
}

bool SettingsStore::RegReadBool(const QString& name) const
{
    if (!RegValueExists(name))
        return false;
    return RegReadInteger(name) != 0;
}

void SettingsStore::RegWriteString(const QString& name, const QString& value)
{
    m_backend->write(name, value);
}

void SettingsStore::RegWriteInteger(const QString& name, qint32 value)
{
    m_backend->write(name, value);
}

void SettingsStore::RegWriteBool(const QString& name, bool value)
{
    m_backend->write(name, value ? 1 : 0);
}
