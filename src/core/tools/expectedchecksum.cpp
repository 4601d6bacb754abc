/*
 * Turns the checksum files of a release into the SHA-256 its asset must have. checksumFiles()
 * names the files to fetch for each source, and expectedChecksum() expects their bodies in the
 * same order. A signed list is believed only after its signature checks Valid; a hash file gives
 * its first 64-hex value. Each refusal carries a Problem and detail with an empty sha256.
 */
#include "core/tools/expectedchecksum.h"

#include "core/tools/releaseverifier.h"

namespace {

const QString kSumsList = QStringLiteral("SHA2-256SUMS");
const QString kSumsSignature = QStringLiteral("SHA2-256SUMS.sig");

ExpectedChecksum refused(ToolUpdateResult::Problem problem, const QString& detail)
{
    return { {}, problem, detail };
}

ExpectedChecksum fromSignedList(const QString& asset, const QByteArray& list, const QByteArray& signature)
{
    using P = ToolUpdateResult::Problem;
    // Each outcome except Valid refuses the list before it is read.
    switch (verifyReleaseSignature(list, signature)) {
    case SignatureCheck::Valid:
        break;
    case SignatureCheck::Unreadable:
        return refused(P::NotSigned, QStringLiteral("SHA2-256SUMS.sig holds no OpenPGP signature"));
    case SignatureCheck::UnknownKey:
        return refused(P::UnknownKey, QStringLiteral("SHA2-256SUMS is signed by a key other than yt-dlp's release key"));
    case SignatureCheck::Invalid:
        return refused(P::BadSignature, QStringLiteral("SHA2-256SUMS does not match its signature"));
    }
    // Empty when the list has no line for this asset.
    const QString sha256 = checksumFor(list, asset);
    if (sha256.isEmpty())
        return refused(P::NotListed, QStringLiteral("SHA2-256SUMS lists no %1").arg(asset));
    return { sha256, P::None, {} };
}

ExpectedChecksum fromHashFile(const QString& asset, const QByteArray& hashFile)
{
    const QString sha256 = singleChecksum(hashFile);
    if (sha256.isEmpty())
        return refused(ToolUpdateResult::Problem::NotListed, QStringLiteral("%1.sha256sum holds no SHA-256").arg(asset));
    return { sha256, ToolUpdateResult::Problem::None, {} };
}

} // namespace

QList<ChecksumFile> checksumFiles(ChecksumSource source, const QString& asset)
{
    switch (source) {
    case ChecksumSource::SignedSumsList:
        // Caps of 1 MiB for the list and 64 KiB for its signature.
        return { { kSumsList, 1024 * 1024 }, { kSumsSignature, 64 * 1024 } };
    case ChecksumSource::PublishedHashFile:
        break;
    }
    return { { asset + QStringLiteral(".sha256sum"), 4096 } };
}

ExpectedChecksum expectedChecksum(ChecksumSource source, const QString& asset, const QList<QByteArray>& bodies)
{
    // Also guards the at() calls below: a single body for SignedSumsList, which needs two, is
    // refused as NotListed.
    if (bodies.size() != checksumFiles(source, asset).size())
        return refused(ToolUpdateResult::Problem::NotListed, QStringLiteral("the release's checksum files are missing"));
    switch (source) {
    case ChecksumSource::SignedSumsList:
        return fromSignedList(asset, bodies.at(0), bodies.at(1));
    case ChecksumSource::PublishedHashFile:
        break;
    }
    return fromHashFile(asset, bodies.at(0));
}

QString checksumMismatchDetail(ChecksumSource source, const QString& asset, const QString& actual, const QString& wanted)
{
    // For example "deno.zip has SHA-256 <actual>, its checksum file says <wanted>".
    const QString claim = source == ChecksumSource::SignedSumsList ? QStringLiteral("its signed checksum is %1")
                                                                   : QStringLiteral("its checksum file says %1");
    return QStringLiteral("%1 has SHA-256 %2, ").arg(asset, actual) + claim.arg(wanted);
}
