#pragma once

#include "http/fakeroute.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class FakeVideoService;
class TestSigningKey;

// A yt-dlp release on the fake service, laid out as GitHub serves it:
// <base>/yt-dlp/yt-dlp/releases/latest/download/{SHA2-256SUMS,SHA2-256SUMS.sig,<build>}.
// Each part can be replaced, to serve a damaged release.
struct FakeRelease {
    // A standalone build stand-in: a script that reports version for --version and otherwise
    // prints mediaAddress (as a resolver does) and notes each run in notesFile when given.
    static QByteArray buildScript(
        const QByteArray& version, const QUrl& mediaAddress = {}, const QString& notesFile = {});

    // A release of build, its checksum list (with other platforms' lines) signed by key.
    FakeRelease(const QByteArray& build, const TestSigningKey& key);

    // Puts the release's three files on the service; base is what QUAVERLY_RELEASES_URL names.
    void serve(FakeVideoService& service) const;
    static QUrl base(const FakeVideoService& service);
    static QUrl address(const FakeVideoService& service, const QString& fileName);

    QByteArray build;
    QByteArray sums;
    QByteArray signature;
    // Replacements for the routes, when set.
    std::optional<FakeRoute> buildRoute;
    std::optional<FakeRoute> signatureRoute;
};

// A Deno release on the fake service: <base>/denoland/deno/releases/latest/download/<zip> and
// <zip>.sha256sum. The zip (made with libzip) holds "deno", a script reporting version.
struct FakeDenoRelease {
    explicit FakeDenoRelease(const QByteArray& version);
    void serve(FakeVideoService& service) const;

    QByteArray zip;
    QByteArray checksumFile;
    std::optional<FakeRoute> zipRoute;
};
