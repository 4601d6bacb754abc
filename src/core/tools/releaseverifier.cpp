#include "core/tools/releaseverifier.h"

#include "trustedkeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QRegularExpression>

#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

#include <memory>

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

// Owners for librnp's handles, so every early return frees what was made.
struct FfiDeleter {
    void operator()(rnp_ffi_st* ffi) const { rnp_ffi_destroy(ffi); }
};
struct InputDeleter {
    void operator()(rnp_input_st* input) const { rnp_input_destroy(input); }
};
struct VerifyDeleter {
    void operator()(rnp_op_verify_st* op) const { rnp_op_verify_destroy(op); }
};
using Ffi = std::unique_ptr<rnp_ffi_st, FfiDeleter>;
using Input = std::unique_ptr<rnp_input_st, InputDeleter>;
using Verify = std::unique_ptr<rnp_op_verify_st, VerifyDeleter>;

// The bytes stay owned by the caller and must outlive the input.
Input memoryInput(const QByteArray& bytes)
{
    rnp_input_t input = nullptr;
    if (rnp_input_from_memory(
            &input, reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()), false)
        != RNP_SUCCESS)
        return {};
    return Input(input);
}

bool importPublicKey(rnp_ffi_t ffi, const QByteArray& armored)
{
    Input input = memoryInput(armored);
    return input && rnp_import_keys(ffi, input.get(), RNP_LOAD_SAVE_PUBLIC_KEYS, nullptr) == RNP_SUCCESS;
}

const QRegularExpression& hashPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return pattern;
}

} // namespace

void addTrustedReleaseKey(const QByteArray& armoredPublicKey)
{
    const QMutexLocker locker(&addedKeysLock());
    addedKeys().append(armoredPublicKey);
}

namespace {

// A key store of our own holding only the trusted keys: the user's keyrings play no part.
Ffi trustedKeyStore()
{
    rnp_ffi_t rawFfi = nullptr;
    if (rnp_ffi_create(&rawFfi, "GPG", "GPG") != RNP_SUCCESS)
        return {};
    Ffi ffi(rawFfi);
    QList<QByteArray> keys { QByteArray(kYtDlpReleaseSigningKey) };
    {
        const QMutexLocker locker(&addedKeysLock());
        keys += addedKeys();
    }
    for (const QByteArray& key : keys)
        importPublicKey(ffi.get(), key);
    return ffi;
}

} // namespace

bool isTrustedReleaseKey(const QString& fingerprint)
{
    const Ffi ffi = trustedKeyStore();
    rnp_key_handle_t key = nullptr;
    const QByteArray wanted = QString(fingerprint).remove(u' ').toUpper().toLatin1();
    if (!ffi || rnp_locate_key(ffi.get(), "fingerprint", wanted.constData(), &key) != RNP_SUCCESS || key == nullptr)
        return false;
    rnp_key_handle_destroy(key);
    return true;
}

SignatureCheck verifyReleaseSignature(const QByteArray& data, const QByteArray& signature)
{
    const Ffi ffi = signature.isEmpty() ? Ffi() : trustedKeyStore();
    if (!ffi)
        return SignatureCheck::Unreadable;

    const Input dataInput = memoryInput(data);
    const Input signatureInput = memoryInput(signature);
    rnp_op_verify_t rawOp = nullptr;
    if (!dataInput || !signatureInput
        || rnp_op_verify_detached_create(&rawOp, ffi.get(), dataInput.get(), signatureInput.get()) != RNP_SUCCESS)
        return SignatureCheck::Unreadable;
    const Verify op(rawOp);
    const rnp_result_t executed = rnp_op_verify_execute(op.get());
    size_t count = 0;
    if (rnp_op_verify_get_signature_count(op.get(), &count) != RNP_SUCCESS || count == 0)
        return SignatureCheck::Unreadable;
    bool unknownKey = false;
    bool invalid = false;
    for (size_t i = 0; i < count; ++i) {
        rnp_op_verify_signature_t one = nullptr;
        if (rnp_op_verify_get_signature_at(op.get(), i, &one) != RNP_SUCCESS) {
            invalid = true;
            continue;
        }
        const rnp_result_t status = rnp_op_verify_signature_get_status(one);
        if (status == RNP_ERROR_KEY_NOT_FOUND)
            unknownKey = true;
        else if (status != RNP_SUCCESS)
            invalid = true;
    }
    if (invalid)
        return SignatureCheck::Invalid;
    if (unknownKey)
        return SignatureCheck::UnknownKey;
    return executed == RNP_SUCCESS ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

QString checksumFor(const QByteArray& checksumList, const QString& fileName)
{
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
    static const QRegularExpression pattern(QStringLiteral("(?:^|[\\s:])([0-9a-fA-F]{64})(?:\\s|$)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(checksumFile.left(4096)));
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

QString fileSha256(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
