#pragma once

#include "core/tools/toolrelease.h"
#include "http/fakeroute.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class FakeVideoService;
class TestSigningKey;

// A tool's latest release on the fake service, laid out as GitHub serves it:
// <base><the tool's release folder>{<asset>, <the checksum files of its ChecksumSource>}.
// Each part can be replaced, to serve a damaged release.
struct FakeRelease {
    // One entry of a zip the release serves; mode holds the Unix type and permission bits
    // (0120777 makes a symbolic link whose content is its target).
    struct ZipMember {
        QString name;
        QByteArray content;
        quint32 mode = 0100644;
    };
    // The library an unpacked build's program needs beside it, in every unpacked build served.
    static QString unpackedLibrary();


    // A standalone yt-dlp build stand-in: a script that reports version for --version and
    // otherwise prints mediaAddress (as a resolver does) and notes each run in notesFile when given.
    static QByteArray buildScript(
        const QByteArray& version, const QUrl& mediaAddress = {}, const QString& notesFile = {});

    // A release of tool whose installed program is program: the asset is program itself, or a zip
    // (made with libzip) holding it as the tool's archive entry (with unpackedLibrary() and
    // extraMembers, when the tool unpacks whole). A signed checksum list (with other platforms'
    // lines) is signed by key, which may then not be null.
    FakeRelease(ToolRelease tool, const QByteArray& program, const TestSigningKey* key,
        const QList<ZipMember>& extraMembers = {});
    // A yt-dlp release of build, signed by key.
    FakeRelease(const QByteArray& build, const TestSigningKey& key);

    // Puts the release's files on the service; base is what QUAVERLY_RELEASES_URL names.
    void serve(FakeVideoService& service) const;
    static QUrl base(const FakeVideoService& service);
    // A file of the release: of yt-dlp's, or of this one's.
    static QUrl address(const FakeVideoService& service, const QString& fileName);
    QUrl fileAddress(const FakeVideoService& service, const QString& fileName) const;

    ToolRelease tool;
    QByteArray program; // what the tools folder holds once it is installed
    QByteArray build; // the asset downloaded
    QByteArray sums; // the checksum list or hash file
    QByteArray signature; // of the checksum list; empty when the tool signs none
    // Replacements for the routes, when set.
    std::optional<FakeRoute> buildRoute;
    std::optional<FakeRoute> sumsRoute;
    std::optional<FakeRoute> signatureRoute;
};

// A Deno release: the zip holds "deno", a script reporting version (and the checksum file
// names the zip).
struct FakeDenoRelease : FakeRelease {
    explicit FakeDenoRelease(const QByteArray& version);
    static QByteArray programScript(const QByteArray& version);
};
