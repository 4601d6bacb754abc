/*
 * Turns the backend's optional typed values into the defaults and type errors that the store
 * promises, and builds a store over a settings file. Nothing is cached here, so each call reaches
 * the backend.
 */
#include "core/settings/settingsstore.h"

#include "core/settings/settingsfile.h"

namespace {

// Because it is noreturn, readText and readInt can end on this call without a return statement.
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

bool SettingsStore::contains(const QString& name) const
{
    // The whole value is fetched just to test it, so a value the backend cannot read counts as
    // absent.
    return m_backend->read(name).has_value();
}

QString SettingsStore::readText(const QString& name) const
{
    const auto value = m_backend->read(name);
    if (!value)
        return {};
    if (const auto* text = std::get_if<QString>(&*value))
        return *text;
    throwTypeError(name, "text");
}

qint32 SettingsStore::readInt(const QString& name) const
{
    const auto value = m_backend->read(name);
    if (!value)
        return 1;
    if (const auto* number = std::get_if<qint32>(&*value))
        return *number;
    throwTypeError(name, "a number");
}

bool SettingsStore::readBool(const QString& name) const
{
    // contains is checked first so that a missing value gives false and not readInt's 1. This
    // costs two backend reads, and a text value still throws from readInt.
    if (!contains(name))
        return false;
    return readInt(name) != 0;
}

void SettingsStore::write(const QString& name, const QString& value)
{
    m_backend->write(name, value);
}

void SettingsStore::write(const QString& name, qint32 value)
{
    m_backend->write(name, value);
}

void SettingsStore::write(const QString& name, bool value)
{
    // Stored as 1 or 0, but readBool treats any nonzero number as true, so a stored 5 reads as
    // true.
    m_backend->write(name, value ? 1 : 0);
}
