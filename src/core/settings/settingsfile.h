#pragma once

#include "core/settings/settingsstore.h"

#include <QJsonObject>

// Settings kept in one JSON file: a text is a JSON string, an integer a JSON number.
// Each write takes a lock file (so a second running copy of the program cannot lose our value
// or we its), reads the file afresh, changes one value and replaces the file atomically
// (QSaveFile), so a crash or a full disk leaves the previous file intact. A file that cannot
// be parsed is renamed aside, reported once, and reads give their defaults.
class SettingsFile final : public SettingsBackend {
public:
    SettingsFile(QString path, std::function<void(const QString&)> problems);

    std::optional<StoredValue> read(const QString& name) override;
    void write(const QString& name, const StoredValue& value) override;

private:
    QJsonObject load();
    void setAside(const QString& reason);

    QString m_path;
    std::function<void(const QString&)> m_problems;
    bool m_reported = false;
};
