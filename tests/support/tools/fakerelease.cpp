#include "tools/fakerelease.h"

#include "core/tools/denoupdate.h"
#include "core/tools/toolsfolder.h"
#include "http/fakevideoservice.h"
#include "tools/testsigningkey.h"
#include "tools/toolscripts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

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

FakeRelease::FakeRelease(const QByteArray& buildBytes, const TestSigningKey& key)
    : build(buildBytes)
{
    const QByteArray hash = QCryptographicHash::hash(build, QCryptographicHash::Sha256).toHex();
    sums = QByteArray(64, 'a') + "  yt-dlp.tar.gz\n" + hash + "  " + resolverReleaseAssetName().toUtf8() + "\n"
        + QByteArray(64, 'b') + "  yt-dlp_macos\n";
    signature = key.sign(sums);
}

QUrl FakeRelease::base(const FakeVideoService& service)
{
    return service.url(QStringLiteral("/mirror"));
}

QUrl FakeRelease::address(const FakeVideoService& service, const QString& fileName)
{
    return service.url(QStringLiteral("/mirror/yt-dlp/yt-dlp/releases/latest/download/") + fileName);
}

void FakeRelease::serve(FakeVideoService& service) const
{
    service.addRoute(address(service, QStringLiteral("SHA2-256SUMS")), FakeRoute::bytes(sums, "text/plain"));
    service.addRoute(
        address(service, QStringLiteral("SHA2-256SUMS.sig")), signatureRoute.value_or(FakeRoute::bytes(signature)));
    service.addRoute(address(service, resolverReleaseAssetName()), buildRoute.value_or(FakeRoute::bytes(build)));
}

namespace {

// A zip archive holding one executable file.
QByteArray zipOf(const char* name, const QByteArray& content)
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("release.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    zip_source_t* source
        = zip_source_buffer(archive, content.constData(), static_cast<zip_uint64_t>(content.size()), 0);
    if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
        if (source)
            zip_source_free(source);
        zip_discard(archive);
        return {};
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(folder.filePath(QStringLiteral("release.zip")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

FakeDenoRelease::FakeDenoRelease(const QByteArray& version)
    : zip(zipOf("deno", "#!/bin/sh\necho 'deno " + version + " (stable, release, x86_64-unknown-linux-gnu)'\n"))
{
    checksumFile = QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex() + "  "
        + DenoUpdate::releaseAssetName().toUtf8() + "\n";
}

void FakeDenoRelease::serve(FakeVideoService& service) const
{
    const QString folder = QStringLiteral("/mirror/denoland/deno/releases/latest/download/");
    service.addRoute(service.url(folder + DenoUpdate::releaseAssetName() + QStringLiteral(".sha256sum")),
        FakeRoute::bytes(checksumFile, "text/plain"));
    service.addRoute(service.url(folder + DenoUpdate::releaseAssetName()),
        zipRoute.value_or(FakeRoute::bytes(zip, "application/zip")));
}
