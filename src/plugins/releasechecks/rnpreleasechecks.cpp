/*
 * Implements the release checks through two libraries: librnp for OpenPGP signature checks and key
 * lookups, and libzip helpers for bounded unpacking of zip archives. Each librnp call works in a
 * fresh key store that keyStore builds from the keys the caller passes, so every check is judged
 * only against those keys, and nothing persists between calls. Handles are held by unique_ptr
 * owners that call librnp's destroy functions. Memory inputs point at the caller's bytes without
 * copying, so those byte arrays must outlive the inputs. Zip work goes through openZipArchive and
 * copyZipEntry for one entry, and through unzipTree for a whole tree.
 */
#include "plugins/releasechecks/rnpreleasechecks.h"

#include "plugins/releasechecks/ziparchive.h"
#include "plugins/releasechecks/ziptree.h"

#include <QFile>

#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

#include <memory>

namespace {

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
    // The final false asks librnp not to copy the buffer. On failure the empty owner that is
    // returned tests false in callers.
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

// A key store of our own holding only the given keys: the user's keyrings play no part.
Ffi keyStore(const QList<QByteArray>& keys)
{
    rnp_ffi_t rawFfi = nullptr;
    // These are the public and secret keyring formats of a store that starts empty; only the keys
    // imported below ever enter it.
    if (rnp_ffi_create(&rawFfi, "GPG", "GPG") != RNP_SUCCESS)
        return {};
    Ffi ffi(rawFfi);
    // A key that fails to import is left out without stopping the others, so the store may hold
    // fewer keys than were passed.
    for (const QByteArray& key : keys)
        importPublicKey(ffi.get(), key);
    return ffi;
}

} // namespace

bool RnpReleaseChecks::holdsKey(const QList<QByteArray>& keys, const QByteArray& fingerprint)
{
    const Ffi ffi = keyStore(keys);
    rnp_key_handle_t key = nullptr;
    // librnp can report success with a null handle when no key matches, so both the result and the
    // handle are checked. QByteArray keeps its data null-terminated, which the string search
    // needs.
    if (!ffi || rnp_locate_key(ffi.get(), "fingerprint", fingerprint.constData(), &key) != RNP_SUCCESS
        || key == nullptr)
        return false;
    // Only presence is asked, so the found handle is released at once.
    rnp_key_handle_destroy(key);
    return true;
}

SignatureCheck RnpReleaseChecks::verifySignature(
    const QByteArray& data, const QByteArray& signature, const QList<QByteArray>& trustedKeys)
{
    const Ffi ffi = keyStore(trustedKeys);
    if (!ffi)
        return SignatureCheck::Unreadable;

    const Input dataInput = memoryInput(data);
    const Input signatureInput = memoryInput(signature);
    rnp_op_verify_t rawOp = nullptr;
    if (!dataInput || !signatureInput
        || rnp_op_verify_detached_create(&rawOp, ffi.get(), dataInput.get(), signatureInput.get()) != RNP_SUCCESS)
        return SignatureCheck::Unreadable;
    const Verify op(rawOp);
    // The result is kept rather than returned early: when execution fails, the per-signature
    // statuses below still tell an unknown key apart from a bad signature.
    const rnp_result_t executed = rnp_op_verify_execute(op.get());
    size_t count = 0;
    // If no signatures can be listed (count 0), the signature data is treated as unreadable.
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
    // Invalid outranks UnknownKey, which outranks Valid. One signature with an unknown key plus
    // one that fails gives Invalid. A lone unknown-key signature gives UnknownKey. All statuses
    // succeeding while execution failed still gives Invalid.
    if (invalid)
        return SignatureCheck::Invalid;
    if (unknownKey)
        return SignatureCheck::UnknownKey;
    return executed == RNP_SUCCESS ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

bool RnpReleaseChecks::extractZipEntry(
    const QString& zipPath, const QString& entryName, const QString& destination, qint64 maxBytes, QString& error)
{
    // When opening fails, openZipArchive has already filled error.
    const ZipArchive archive = openZipArchive(zipPath, error);
    if (!archive)
        return false;
    const QByteArray name = entryName.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    // With flags 0 the name must match an entry exactly. The stated size is required because it is
    // checked against maxBytes before any byte is unpacked.
    if (zip_stat(archive.get(), name.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        error = QStringLiteral("the archive holds no %1").arg(entryName);
        return false;
    }
    if (stat.size > static_cast<zip_uint64_t>(maxBytes)) {
        error = QStringLiteral("%1 in the archive is larger than %2 bytes").arg(entryName).arg(maxBytes);
        return false;
    }
    // Truncate means an existing file at destination is replaced.
    const ZipEntry entry(zip_fopen(archive.get(), name.constData(), 0));
    QFile out(destination);
    if (!entry || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("cannot unpack %1").arg(entryName);
        return false;
    }
    // maxBytes is passed again because the stream may run longer than the size the archive stated.
    const EntryCopy copy = copyZipEntry(entry.get(), out, static_cast<quint64>(maxBytes));
    if (copy != EntryCopy::Copied) {
        error = copy == EntryCopy::Damaged ? QStringLiteral("%1 in the archive is damaged").arg(entryName)
                                           : QStringLiteral("cannot unpack %1").arg(entryName);
        // The partly written file is removed, so a failed call leaves no partial file at
        // destination.
        out.remove();
        return false;
    }
    return true;
}

bool RnpReleaseChecks::extractZipTree(const QString& zipPath, const QString& folder, qint64 maxBytes, QString& error)
{
    // The whole-tree case is handed over; its path, link, entry-count and size checks live in
    // unzipTree.
    return unzipTree(zipPath, folder, maxBytes, error);
}
