#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtPlugin>

// The outcome of an OpenPGP signature check.
enum class SignatureCheck {
    Valid, // made by a trusted key over exactly these bytes
    Invalid, // made by a trusted key, but the bytes differ (or the signature is damaged)
    UnknownKey, // made by a key the program does not trust
    Unreadable, // no OpenPGP signature at all (or no way to check one)
};

// The checks of a downloaded release that need OpenPGP (librnp) and zip (libzip). They live in a
// plugin of their own, loaded when an update first needs them, so that the program does not load
// those libraries (and the cryptography, TPM and database libraries they bring) at every start.
// Which keys are trusted is decided by the program, which passes them in.
class ReleaseChecks {
public:
    virtual ~ReleaseChecks() = default;
    // Checks a detached signature over data against exactly the given armored public keys.
    virtual SignatureCheck verifySignature(
        const QByteArray& data, const QByteArray& signature, const QList<QByteArray>& trustedKeys)
        = 0;
    // Whether one of the armored keys has this fingerprint (upper-case hex, no spaces).
    virtual bool holdsKey(const QList<QByteArray>& keys, const QByteArray& fingerprint) = 0;
    // Copies one file out of a zip archive into destination, at most maxBytes of it; error says
    // why not. Only the named entry is written.
    virtual bool extractZipEntry(
        const QString& zipPath, const QString& entryName, const QString& destination, qint64 maxBytes, QString& error)
        = 0;
    // Unpacks a whole zip archive into folder, at most maxBytes and 10,000 entries in all; an
    // entry outside the folder or a symbolic link out of it refuses the archive. error says why not.
    virtual bool extractZipTree(const QString& zipPath, const QString& folder, qint64 maxBytes, QString& error) = 0;
};

#define ReleaseChecks_iid "com.orvenna.Quaverly.ReleaseChecks/1.1"
Q_DECLARE_INTERFACE(ReleaseChecks, ReleaseChecks_iid)

// The plugin's checks, loaded at the first call; nullptr when the plugin cannot be loaded (then
// nothing downloaded is ever accepted).
ReleaseChecks* releaseChecks();
