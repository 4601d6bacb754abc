#pragma once

#include "core/conversion/resolvererror.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

class ChildProcess;
struct ResolverPlan;

// What the resolver said about a video page: the direct address of one stream with audio and
// the HTTP headers to fetch it with, or, when it failed, its last error line (to show the user).
struct ResolvedMedia {
    bool ok = false;
    QString address;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString errorLine;
    // What the failure means, from all the resolver wrote on standard error.
    ResolverError error = ResolverError::Other;
    // When the address may first be fetched (seconds since 1970, UTC); 0 when at once.
    qint64 availableAt = 0;
};

// Asks the resolver (yt-dlp or youtube-dl) for the media address of a video page. The tool is
// started directly with an argument list (no shell) in the given working folder; its standard
// output carries the answer and its standard error is kept apart, so a warning cannot spoil
// the address.
class MediaResolver final : public QObject {
    Q_OBJECT
public:
    MediaResolver(QString resolverPath, QString workingFolder, QObject* parent = nullptr);

    // How long the resolver may take before it is ended (120 s).
    void setTimeLimit(int ms);
    // Where today's yt-dlp finds the program's own JavaScript runtime and keeps its cache.
    void setToolsFolder(const QString& folder);
    void setCacheFolder(const QString& folder);
    // Asynchronous; ignored while a resolution is going on.
    void start(const QString& pageAddress);
    // Ends the resolver and everything it started now; finished() follows with ok false.
    void stop();
    bool isRunning() const;

Q_SIGNALS:
    // Exactly once per start, also after stop() or the time limit (then ok is false).
    void finished(const ResolvedMedia& result);

private:
    void launch(const ResolverPlan& plan, const QString& pageAddress);
    void timeLimitReached();
    void processFailedToStart(QProcess::ProcessError error);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void finish(const ResolvedMedia& result);

    QString m_resolverPath;
    QString m_workingFolder;
    QString m_toolsFolder;
    QString m_cacheFolder;
    ChildProcess* m_process;
    QTimer m_timeLimit;
    bool m_running = false;
    bool m_cutShort = false;
    int m_attempt = 0;
};
