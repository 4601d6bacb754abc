#pragma once

#include "core/tools/expectedchecksum.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

// All that installing one tool from its releases needs to know about that tool; the steps
// themselves (ToolInstaller) are the same for every tool. A third tool is a third description.
struct ToolRelease {
    // The tool's name in the tools record and in details ("yt-dlp", "deno").
    QString name;
    // The folder of the latest release below the releases base ("/denoland/deno/releases/latest/download/").
    QString releaseFolder;
    // The file downloaded for this platform, at most maxAssetBytes of it.
    QString asset;
    qint64 maxAssetBytes = 0;
    // How the asset's SHA-256 is learned before anything of it is trusted.
    ChecksumSource checksumSource = ChecksumSource::SignedSumsList;
    // Empty: the asset is the program itself. Otherwise the asset is a zip and only this entry of
    // it, at most maxProgramBytes unpacked, is the program. (A build unpacked whole into a folder
    // would be one more kind of asset here, with installedName naming the folder.)
    QString archiveEntry;
    qint64 maxProgramBytes = 0;
    // The program's name in the tools folder.
    QString installedName;
    // The work folder inside the tools folder (".part"), removed whatever way an update ends.
    QString partFolderName;
    // How long the new copy may take to answer --version.
    std::chrono::milliseconds smokeTestTimeLimit { 15000 };
    // Reads the new copy's answer to --version: the version to record, or empty with refusal
    // saying why (a copy that says nothing, or one below the version the program needs).
    std::function<QString(const QString& output, QString& refusal)> acceptedVersion;

    QString installedPath(const QString& toolsFolder) const;
    // A file of the latest release, below base (releasesBase()).
    QUrl address(const QUrl& base, const QString& fileName) const;
};
