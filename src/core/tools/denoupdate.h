#pragma once

#include "core/tools/resolverupdate.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class ReleaseDownload;

// Installs or updates Deno, the JavaScript runtime today's yt-dlp needs, in the tools folder,
// from <releases base>/denoland/deno/releases/latest/download/. Deno's releases are not
// signed: the zip must match its ".sha256sum" (fetched over HTTPS like everything else), the
// program inside must report Deno 2.3 or newer, and only then it is moved into place (the
// previous copy kept until then). Work happens in "<tools>/.part-deno/", removed at the end.
class DenoUpdate final : public QObject {
    Q_OBJECT
public:
    DenoUpdate(QNetworkAccessManager& network, QString toolsFolder, QObject* parent = nullptr);
    ~DenoUpdate() override;

    void setStallTimeout(int milliseconds) { m_stallTimeout = milliseconds; }
    // Asynchronous; ignored while an update is going on.
    void start();
    void stop();
    bool isRunning() const { return m_step != Step::Idle; }

    // The zip for this platform, and the installed program's path.
    static QString releaseAssetName();
    static QString installedPath(const QString& toolsFolder);

Q_SIGNALS:
    void progressChanged(qint64 received, qint64 total);
    // Exactly once per start, always after start() and stop() have returned.
    void finished(const ToolUpdateResult& result);

private:
    enum class Step { Idle, Checksum, Archive, SmokeTest };

    QUrl releaseAddress(const QString& fileName) const;
    void fetched(bool ok, const QString& failure);
    void checkChecksum();
    void unpack();
    void smokeTested(const QString& output);
    void fail(ToolUpdateResult::Problem problem, const QString& detail);
    void finish(ToolUpdateResult result);
    QString partFolder() const { return m_toolsFolder + QStringLiteral(".part-deno"); }

    QNetworkAccessManager& m_network;
    QString m_toolsFolder;
    QUrl m_base;
    std::unique_ptr<ReleaseDownload> m_download;
    std::unique_ptr<QObject> m_smokeContext;
    Step m_step = Step::Idle;
    int m_stallTimeout = 30000;
    QString m_wantedSha256;
};
