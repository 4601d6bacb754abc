/*
 * Keeps the list of trusted release keys (the built-in yt-dlp key plus any added at run time) and
 * hands it to the plugin for signature and fingerprint checks. It also reads checksum lists and
 * hashes files. Without the plugin every signature is Unreadable and no fingerprint is trusted.
 */
#include "core/tools/releaseverifier.h"

#include "trustedkeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QRegularExpression>

namespace {

QMutex& addedKeysLock()
{
    static QMutex lock;
    return lock;
}

QList<QByteArray>& addedKeys()
{
    static QList<QByteArray> keys;
    return keys;
}

const QRegularExpression& hashPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return pattern;
}

} // namespace

void addTrustedReleaseKey(const QByteArray& armoredPublicKey)
{
    // The lock guards additions against trustedKeys() copying the list on another thread.
    const QMutexLocker locker(&addedKeysLock());
    addedKeys().append(armoredPublicKey);
}

namespace {

// The keys the program trusts: yt-dlp's release signing key, built in, and those tests add.
QList<QByteArray> trustedKeys()
{
    // The built-in key comes first; the added keys are copied under the lock, so the plugin works
    // on a list that cannot change under it.
    QList<QByteArray> keys { QByteArray(kYtDlpReleaseSigningKey) };
    const QMutexLocker locker(&addedKeysLock());
    return keys + addedKeys();
}

} // namespace

bool isTrustedReleaseKey(const QString& fingerprint)
{
    ReleaseChecks* checks = releaseChecks();
    // The fingerprint is normalised: "ab12 cd34" becomes "AB12CD34".
    return checks != nullptr && checks->holdsKey(trustedKeys(), QString(fingerprint).remove(u' ').toUpper().toLatin1());
}

SignatureCheck verifyReleaseSignature(const QByteArray& data, const QByteArray& signature)
{
    ReleaseChecks* checks = releaseChecks();
    // An empty signature is refused without calling the plugin.
    if (checks == nullptr || signature.isEmpty())
        return SignatureCheck::Unreadable;
    return checks->verifySignature(data, signature, trustedKeys());
}

QString checksumFor(const QByteArray& checksumList, const QString& fileName)
{
    // Lines look like "<64 hex> <name>" or "<64 hex> *<name>". Any line whose first space is not
    // at index 64 is skipped. The first matching line wins, and its hash is returned in lower
    // case.
    for (const QByteArray& rawLine : checksumList.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        const qsizetype gap = line.indexOf(u' ');
        if (gap != 64)
            continue;
        QString name = line.mid(gap).trimmed();
        if (name.startsWith(u'*'))
            name.remove(0, 1);
        const QString hash = line.left(gap);
        if (name == fileName && hashPattern().match(hash).hasMatch())
            return hash.toLower();
    }
    return {};
}

QString singleChecksum(const QByteArray& checksumFile)
{
    // The hash must start the text or follow whitespace or a colon, and be followed by whitespace
    // or the end, so 64 hex digits inside a longer hex run are not taken. Only the first 4096
    // bytes are searched.
    static const QRegularExpression pattern(QStringLiteral("(?:^|[\\s:])([0-9a-fA-F]{64})(?:\\s|$)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(checksumFile.left(4096)));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QString fileSha256(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A file that cannot be opened or read gives an empty string.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
