#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

// A stored value keeps its type: text or 32-bit integer (booleans are integers 0/1).
using StoredValue = std::variant<QString, qint32>;

// Raised when a value is read as another type than it was stored with. The handler that asked
// lets it reach its boundary, which shows the error and stops that handler.
class SettingsTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the values live: the registry on Windows, a file elsewhere, memory in some tests.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    // The value of that name, or nothing when it does not exist (or cannot be read).
    virtual std::optional<StoredValue> read(const QString& name) = 0;
    // Replaces any earlier value of that name, whatever its type. Failures are dropped.
    virtual void write(const QString& name, const StoredValue& value) = 0;
};

// The per-user settings: every value is read from and written to the backend at the moment it
// is asked for; nothing is cached.
class SettingsStore {
public:
    explicit SettingsStore(std::unique_ptr<SettingsBackend> backend);

    // The current user's store: the registry key Software\Orvenna\Quaverly on Windows, the file
    // Orvenna/Quaverly.json in the user's configuration folder elsewhere. problems as for openFile.
    static std::unique_ptr<SettingsStore> openUserStore(std::function<void(const QString&)> problems = {});
    // A store kept in the given file (tests, portable use). problems receives, once, the
    // description of a file that could not be read and was set aside.
    static std::unique_ptr<SettingsStore> openFile(const QString& path,
                                                   std::function<void(const QString&)> problems = {});

    bool contains(const QString& name) const;
    // Missing values give: empty text, 1, false. A value of the other type throws SettingsTypeError.
    QString readText(const QString& name) const;
    qint32 readInt(const QString& name) const;
    bool readBool(const QString& name) const;

    void write(const QString& name, const QString& value);
    void write(const QString& name, qint32 value);
    void write(const QString& name, bool value);

private:
    std::unique_ptr<SettingsBackend> m_backend;
};
