#pragma once

#include <QByteArray>
#include <QString>

#include "core/tools/releasechecks.h"

// Checks a downloaded release before anything of it runs.

// Checks a detached OpenPGP signature over data against the trusted keys: yt-dlp's release
// signing key, built into the program, and keys added through addTrustedReleaseKey().
SignatureCheck verifyReleaseSignature(const QByteArray& data, const QByteArray& signature);

// Whether the key with this fingerprint (hex, spaces allowed) is among the trusted keys.
bool isTrustedReleaseKey(const QString& fingerprint);

// Adds an armored public key to the trusted keys for the rest of the process. A code seam for
// tests, which sign their releases with a key made at test time; no setting or environment
// variable reaches it.
void addTrustedReleaseKey(const QByteArray& armoredPublicKey);

// The lower-case SHA-256 for fileName in a checksum list ("<hash>  <name>" or "<hash> *<name>"
// lines, as sha256sum writes them); empty when the list names no such file.
QString checksumFor(const QByteArray& checksumList, const QString& fileName);

// The lower-case SHA-256 in a one-file checksum file: "<hash>  <name>" or, as Windows writes
// it, "Hash : <UPPER-CASE HASH>"; empty when there is none.
QString singleChecksum(const QByteArray& checksumFile);

// The lower-case SHA-256 of a file's bytes; empty when it cannot be read.
QString fileSha256(const QString& path);
