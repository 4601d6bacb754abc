#pragma once

#include "core/tools/expectedchecksum.h"

#include <QString>
#include <QStringList>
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
    // it, at most maxProgramBytes unpacked, is the program; or, when unpacksWhole, the zip's whole
    // tree (at most maxProgramBytes) is unpacked into the folder installedName and this entry of it
    // is the program.
    QString archiveEntry;
    qint64 maxProgramBytes = 0;
    bool unpacksWhole = false;
    // The program's name in the tools folder (a folder's name when unpacksWhole).
    QString installedName;
    // A build unpacked whole that the release may offer beside asset (a zip, unpacking to at most
    // maxUnpackedBytes, holding unpackedProgram): installed instead of asset when the checksum
    // list names it, since it starts without first unpacking itself into a temporary folder.
    QString unpackedAsset;
    QString unpackedProgram;
    qint64 maxUnpackedBytes = 0;
    // The work folder inside the tools folder (".part"), removed whatever way an update ends.
    QString partFolderName;
    // How long the new copy may take to answer --version.
    std::chrono::milliseconds smokeTestTimeLimit { 15000 };
    // Reads the new copy's answer to --version: the version to record, or empty with refusal
    // saying why (a copy that says nothing, or one below the version the program needs).
    std::function<QString(const QString& output, QString& refusal)> acceptedVersion;

    // The description of unpackedAsset's install: installed as the folder named after the zip.
    ToolRelease unpacked() const;
    // Every name the tool may have in the tools folder, whichever of its builds is installed.
    QStringList installedNames() const;

    QString installedPath(const QString& toolsFolder) const;
    // The program to run inside folder (the tools folder, or the work folder of an update).
    QString programPath(const QString& folder) const;
    // A file of the latest release, below base (releasesBase()).
    QUrl address(const QUrl& base, const QString& fileName) const;
};
