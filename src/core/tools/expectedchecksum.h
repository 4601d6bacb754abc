#pragma once

#include "core/tools/toolupdateresult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Where the SHA-256 that a release's asset must have comes from.
enum class ChecksumSource {
    // "SHA2-256SUMS", the hashes of every asset of the release, and its detached OpenPGP
    // signature "SHA2-256SUMS.sig", which must be by a trusted key (yt-dlp).
    SignedSumsList,
    // "<asset>.sha256sum" beside the asset, fetched over HTTPS like it; nobody signs it (Deno).
    PublishedHashFile,
};

// One small file the check reads, fetched into memory, at most maxBytes of it.
struct ChecksumFile {
    QString name;
    qint64 maxBytes = 0;
};

// The files to fetch for the check, in order.
QList<ChecksumFile> checksumFiles(ChecksumSource source, const QString& asset);

// What the check found: the asset's expected SHA-256, or the problem and why when the release
// fails the check (sha256 empty then).
struct ExpectedChecksum {
    QString sha256;
    ToolUpdateResult::Problem problem = ToolUpdateResult::Problem::None;
    QString detail;
};

// Reads the bodies of checksumFiles(source, asset), in that order; a signature is checked
// before anything the list says is believed.
ExpectedChecksum expectedChecksum(ChecksumSource source, const QString& asset, const QList<QByteArray>& bodies);

// Why a downloaded asset with SHA-256 actual was refused.
QString checksumMismatchDetail(ChecksumSource source, const QString& asset, const QString& actual, const QString& wanted);
