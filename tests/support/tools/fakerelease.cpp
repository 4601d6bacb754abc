/*
 * Builds the bytes of a fake tool release (the program, zipped with libzip when the tool needs it,
 * a checksum list and possibly a signature) and serves them on the fake video service. The
 * constructor makes build, then sums from its SHA-256, then signature; serve() maps each, or the
 * replacement route set for it, to its address under the base.
 */
#include "tools/fakerelease.h"

#include "core/tools/toolreleases.h"
#include "http/fakevideoservice.h"
#include "tools/testsigningkey.h"
#include "tools/toolscripts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

namespace {

// A zip archive holding members, in that order, with their Unix modes.
QByteArray zipOf(const QList<FakeRelease::ZipMember>& members)
{
    // libzip writes to a path, so the archive is built in a temporary folder and read back; the
    // folder goes when this returns.
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("release.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const FakeRelease::ZipMember& member : members) {
        // With the last argument 0 libzip does not free the buffer, and it is read at zip_close,
        // while members still holds it.
        zip_source_t* source = zip_source_buffer(
            archive, member.content.constData(), static_cast<zip_uint64_t>(member.content.size()), 0);
        const zip_int64_t index
            = source ? zip_file_add(archive, member.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // The mode goes into the high 16 bits of the external attributes, e.g. 0100755 for an
        // executable regular file.
        if (index < 0 || zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                             ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(member.mode) << 16) != 0) {
            // An added source belongs to the archive; only one that failed to be added is freed.
            // Any failure gives an empty archive.
            if (source && index < 0)
                zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(folder.filePath(QStringLiteral("release.zip")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray FakeRelease::buildScript(const QByteArray& version, const QUrl& mediaAddress, const QString& notesFile)
{
    QByteArray script = "#!/bin/sh\nif [ \"$1\" = --version ]; then echo " + version + "; exit 0; fi\n";
    if (!notesFile.isEmpty())
        script += "echo run >> " + shellQuoted(notesFile) + "\n";
    if (mediaAddress.isValid())
        script += "printf '%s\\n' " + shellQuoted(mediaAddress.toString()) + "\n";
    else
        script += "echo 'ERROR: [youtube] Video unavailable' >&2\nexit 1\n";
    return script;
}

QString FakeRelease::unpackedLibrary()
{
    return QStringLiteral("_internal/libpython3.so");
}

FakeRelease::FakeRelease(ToolRelease toolRelease, const QByteArray& programBytes, const TestSigningKey* key,
    const QList<ZipMember>& extraMembers)
    : tool(std::move(toolRelease))
    , program(programBytes)
{
    // An unpacked build zips the executable program with the library and extraMembers; otherwise
    // the asset is the program itself or a zip holding only it, with mode 0100644.
    if (tool.unpacksWhole)
        build = zipOf(QList<ZipMember> { { tool.archiveEntry, program, 0100755 }, { unpackedLibrary(), "library" } }
            + extraMembers);
    else
        build = tool.archiveEntry.isEmpty() ? program : zipOf({ { tool.archiveEntry, program } });
    const QByteArray hash = QCryptographicHash::hash(build, QCryptographicHash::Sha256).toHex();
    // Hash and asset name are separated by two spaces, as sha256sum prints them.
    const QByteArray line = hash + "  " + tool.asset.toUtf8() + "\n";
    // A published hash file holds only this line and gets no signature.
    if (tool.checksumSource == ChecksumSource::PublishedHashFile) {
        sums = line;
        return;
    }
    // A release with an unpacked build lists the single file too, as yt-dlp's do.
    const QByteArray singleFile
        = tool.unpacksWhole ? QByteArray(64, 'c') + "  " + ytDlpRelease().asset.toUtf8() + "\n" : QByteArray();
    // The asset's line sits among lines for other assets whose hashes are runs of a, b or c, and
    // key signs the whole list.
    sums = QByteArray(64, 'a') + "  yt-dlp.tar.gz\n" + singleFile + line + QByteArray(64, 'b') + "  yt-dlp_macos\n";
    signature = key->sign(sums);
}

FakeRelease::FakeRelease(const QByteArray& buildBytes, const TestSigningKey& key)
    : FakeRelease(ytDlpRelease(), buildBytes, &key)
{
}

QUrl FakeRelease::base(const FakeVideoService& service)
{
    return service.url(QStringLiteral("/mirror"));
}

QUrl FakeRelease::address(const FakeVideoService& service, const QString& fileName)
{
    return ytDlpRelease().address(base(service), fileName);
}

QUrl FakeRelease::fileAddress(const FakeVideoService& service, const QString& fileName) const
{
    return tool.address(base(service), fileName);
}

void FakeRelease::serve(FakeVideoService& service) const
{
    const QList<ChecksumFile> files = checksumFiles(tool.checksumSource, tool.asset);
    // The first checksum file serves sums and a second one, when present, serves signature; a
    // replacement route set for a part is served instead.
    service.addRoute(fileAddress(service, files.at(0).name), sumsRoute.value_or(FakeRoute::bytes(sums, "text/plain")));
    if (files.size() > 1)
        service.addRoute(fileAddress(service, files.at(1).name), signatureRoute.value_or(FakeRoute::bytes(signature)));
    service.addRoute(fileAddress(service, tool.asset), buildRoute.value_or(FakeRoute::bytes(build)));
}

QByteArray FakeDenoRelease::programScript(const QByteArray& version)
{
    return "#!/bin/sh\necho 'deno " + version + " (stable, release, x86_64-unknown-linux-gnu)'\n";
}

FakeDenoRelease::FakeDenoRelease(const QByteArray& version)
    : FakeRelease(denoRelease(), programScript(version), nullptr)
{
}
