#include "tools/fakerelease.h"

#include "core/tools/toolsfolder.h"
#include "http/fakevideoservice.h"
#include "tools/testsigningkey.h"
#include "tools/toolscripts.h"

#include <QCryptographicHash>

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
