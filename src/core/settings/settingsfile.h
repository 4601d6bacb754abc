#pragma once

#include "core/settings/settingsstore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QTimer>

// Settings kept in one JSON file: a text is a JSON string, an integer a JSON number.
// Each write takes a lock file (so a second running copy of the program cannot lose our value
// or we its), reads the file afresh, changes one value and replaces the file atomically
// (QSaveFile), so a crash or a full disk leaves the previous file intact. A file that cannot
// be parsed is renamed aside, reported once, and reads give their defaults.
//
// Writes never wait for the lock: while another copy holds it, the value is kept in memory
// (reads give it at once) and written from the event loop as soon as the lock is free. A value
// that still cannot be written after the wait limit (10 s) is reported, once, and kept in
// memory; the next write tries again, and so does the end of the store. The file is parsed
// again only when it has changed on disk, so reading many values costs one parse. A path that
// is not a regular file (a folder, a FIFO), a file over 1 MiB, or one that cannot be read or
// written is reported once, never blocks a read, and is left as it is: the values written
// meanwhile are kept in memory and the next write tries the file again.
class SettingsFile final : public SettingsBackend {
public:
    SettingsFile(QString path, std::function<void(const QString&)> problems);
    // Writes what is still waiting, now waiting for the lock as long as the limit allows.
    ~SettingsFile() override;

    std::optional<StoredValue> read(const QString& name) override;
    void write(const QString& name, const StoredValue& value) override;

    // How long a waiting write keeps trying before it is reported (10 s); shortened by tests.
    void setLockWaitLimit(int milliseconds);

private:
    // The values in the file; nothing when the file is there but cannot be used (reported).
    std::optional<QJsonObject> load();
    std::nullopt_t unusable(const QString& reason);
    std::optional<QJsonObject> setAside(const QString& reason);
    // Writes every waiting value under one lock; false when the lock was not free in waitMs.
    bool flushPending(int waitMs);
    void retryPending();
    void reportOnce(const QString& message);

    QString m_path;
    std::function<void(const QString&)> m_problems;
    bool m_reported = false;
    QJsonObject m_cache;
    qint64 m_cacheSize = -1;
    QDateTime m_cacheModified;
    QList<QPair<QString, StoredValue>> m_pending;
    QTimer m_retry;
    int m_lockWaitLimit = 10000;
    qint64 m_pendingSince = 0;
};
