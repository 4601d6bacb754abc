#include "core/tools/toolreleases.h"

#include "core/tools/toolsfolder.h"
#include "core/tools/toolversion.h"

using namespace std::chrono_literals;

ToolRelease ytDlpRelease()
{
    ToolRelease release;
    release.name = QStringLiteral("yt-dlp");
    release.releaseFolder = QStringLiteral("/yt-dlp/yt-dlp/releases/latest/download/");
    release.asset = resolverReleaseAssetName();
    // Today's standalone builds are about 35 MB; the limit leaves room for growth.
    release.maxAssetBytes = qint64 { 300 } * 1024 * 1024;
    release.checksumSource = ChecksumSource::SignedSumsList;
    release.installedName = installedResolverName();
    // The unpacked builds hold the program and its libraries, about 80 MB unpacked today.
    release.unpackedAsset = unpackedResolverAssetName();
    release.unpackedProgram = unpackedResolverProgramName();
    release.maxUnpackedBytes = qint64 { 600 } * 1024 * 1024;
    release.partFolderName = QStringLiteral(".part");
    // A one-file build unpacks itself before it answers, which takes a while on a slow disk.
    release.smokeTestTimeLimit = 120s;
    release.acceptedVersion = [](const QString& output, QString& refusal) {
        if (resolverReleaseDate(output).isValid())
            return output.section(u'\n', 0, 0).trimmed();
        refusal = QStringLiteral("the new yt-dlp did not report its version");
        return QString();
    };
    return release;
}

ToolRelease denoRelease()
{
    ToolRelease release;
    release.name = QStringLiteral("deno");
    release.releaseFolder = QStringLiteral("/denoland/deno/releases/latest/download/");
#if defined(Q_OS_WIN)
    release.asset = QStringLiteral("deno-x86_64-pc-windows-msvc.zip");
    release.installedName = QStringLiteral("deno.exe");
#elif defined(Q_PROCESSOR_ARM_64)
    release.asset = QStringLiteral("deno-aarch64-unknown-linux-gnu.zip");
    release.installedName = QStringLiteral("deno");
#else
    release.asset = QStringLiteral("deno-x86_64-unknown-linux-gnu.zip");
    release.installedName = QStringLiteral("deno");
#endif
    // Deno's zips are about 40 MB and unpack to about 100 MB.
    release.maxAssetBytes = qint64 { 300 } * 1024 * 1024;
    release.checksumSource = ChecksumSource::PublishedHashFile;
    release.archiveEntry = release.installedName;
    release.maxProgramBytes = qint64 { 600 } * 1024 * 1024;
    release.partFolderName = QStringLiteral(".part-deno");
    release.acceptedVersion = [](const QString& output, QString& refusal) {
        if (jsRuntimeQualifies(JsRuntimeKind::Deno, output))
            return dottedVersion(output).toString();
        refusal = QStringLiteral("the new deno reports \"%1\", not 2.3 or newer").arg(output.section(u'\n', 0, 0));
        return QString();
    };
    return release;
}
