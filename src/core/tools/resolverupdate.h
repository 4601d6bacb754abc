#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class ChildProcess;
class QNetworkAccessManager;
class ReleaseDownload;

// How an update of the program's own yt-dlp ended.
struct ToolUpdateResult {
    enum class Outcome {
        Installed, // a new copy passed every check and is in place (version says which)
        UpToDate, // the installed copy is the latest release; nothing was downloaded
        Failed, // nothing changed; problem and detail say why
        Stopped, // stopped on request; nothing changed
    };
    enum class Problem {
        None,
        Unreachable, // a release file could not be fetched (detail: which and why)
        NotSigned, // the checksum list has no readable signature
        UnknownKey, // signed, but not by yt-dlp's release key
        BadSignature, // the checksum list does not match its signature
        NotListed, // the checksum list names no build for this platform
        ChecksumMismatch, // the download differs from its signed checksum
        DoesNotRun, // the new copy did not report a version
        CannotInstall, // the tools folder cannot be written
    };
    Outcome outcome = Outcome::Failed;
    Problem problem = Problem::None;
    QString version;
    QString detail;
};

// Installs or updates yt-dlp's standalone build in the tools folder, from
// <releases base>/yt-dlp/yt-dlp/releases/latest/download/. Nothing downloaded runs before it is
// verified: the OpenPGP signature of SHA2-256SUMS against the trusted release key, then the
// build's SHA-256 against its line there. The build is downloaded into "<tools>/.part/",
// smoke-tested with --version, and only then renamed into place; the previous copy is kept until
// the new one is in place and restored when the rename fails. Whatever way it ends, no ".part"
// folder is left behind and nothing outside the tools folder is touched.
class ResolverUpdate final : public QObject {
    Q_OBJECT
public:
    ResolverUpdate(QNetworkAccessManager& network, QString toolsFolder, QObject* parent = nullptr);
    ~ResolverUpdate() override;

    void setStallTimeout(int milliseconds);
    // Asynchronous; ignored while an update is going on.
    void start();
    // Ends the update; finished() follows with Stopped and nothing changed.
    void stop();
    bool isRunning() const { return m_step != Step::Idle; }

    // The installed copy's path, for the tool lookup.
    static QString installedPath(const QString& toolsFolder);

Q_SIGNALS:
    void progressChanged(qint64 received, qint64 total);
    // Exactly once per start, always after start() and stop() have returned.
    void finished(const ToolUpdateResult& result);

private:
    enum class Step { Idle, Sums, Signature, Build, SmokeTest };

    QUrl releaseAddress(const QString& fileName) const;
    void fetched(bool ok, const QString& failure);
    void checkSums();
    void checkBuild();
    void smokeTested(const QString& output);
    void install(const QString& version);
    void fail(ToolUpdateResult::Problem problem, const QString& detail);
    void finish(ToolUpdateResult result);
    QString partFolder() const;

    QNetworkAccessManager& m_network;
    QString m_toolsFolder;
    QUrl m_base;
    std::unique_ptr<ReleaseDownload> m_download;
    std::unique_ptr<ChildProcess> m_smokeTest;
    Step m_step = Step::Idle;
    int m_stallTimeout = 30000;
    QByteArray m_sums;
    QString m_wantedSha256;
};

Q_DECLARE_METATYPE(ToolUpdateResult)
