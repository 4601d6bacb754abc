/*
 * Declares the plugin class that answers the release checks interface with librnp and libzip. Each
 * method receives everything it needs as arguments, and the class keeps no state between calls.
 */
#pragma once

#include "core/tools/releasechecks.h"

#include <QObject>

// The release checks with librnp (OpenPGP) and libzip: the plugin's entry.
class RnpReleaseChecks final : public QObject, public ReleaseChecks {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ReleaseChecks_iid)
    Q_INTERFACES(ReleaseChecks)
public:
    SignatureCheck verifySignature(
        const QByteArray& data, const QByteArray& signature, const QList<QByteArray>& trustedKeys) override;
    bool holdsKey(const QList<QByteArray>& keys, const QByteArray& fingerprint) override;
    bool extractZipEntry(const QString& zipPath, const QString& entryName, const QString& destination, qint64 maxBytes,
        QString& error) override;
    bool extractZipTree(const QString& zipPath, const QString& folder, qint64 maxBytes, QString& error) override;
};
