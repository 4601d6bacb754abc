#pragma once

#include "core/resolve/resolvedmedia.h"
#include "core/run/rowtools.h"
#include "core/settings/cookiesource.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class ChildProcess;
struct ResolverPlan;

// Asks the resolver (yt-dlp or youtube-dl) for the media addresses of video pages. One start of
// the tool serves several pages, so its start-up (most of a second of CPU) is paid once for
// them. The tool is started directly with an argument list (no shell) in the given working
// folder; its standard output carries the answers and its standard error is kept apart, so a
// warning cannot spoil an address, and a failing page spoils no other.
class MediaResolver final : public PageResolver {
    Q_OBJECT
public:
    MediaResolver(QString resolverPath, QString workingFolder, QObject* parent = nullptr);

    // How long the resolver may take for each page before it is ended (120 s).
    void setTimeLimit(int ms);
    // Where today's yt-dlp finds the program's own JavaScript runtime and keeps its cache.
    void setToolsFolder(const QString& folder);
    void setCacheFolder(const QString& folder);
    // The user's cookies for YouTube; the error lines reported never show them.
    void setCookies(const CookieSource& cookies);
    // pagesPerResolverRun() of this resolver.
    int pagesPerRun() const override;
    // Asynchronous; ignored while a resolution is going on. At most pagesPerRun() pages.
    void start(const QStringList& pageAddresses) override;
    // Ends the resolver and everything it started now; the pages not answered yet are reported
    // with ok false.
    void stop() override;
    bool isRunning() const;

    // resolved() comes once for every page of a start, as soon as its answer is known, in any
    // order; after stop() or the time limit with ok false. finished() follows the last one.

private:
    void launch(const ResolverPlan& plan, const QStringList& pageAddresses);
    void readAnswers();
    void timeLimitReached();
    void processFailedToStart(QProcess::ProcessError error);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    // Passes the answer on once. The page is taken by value: it leaves m_pending here, so a
    // reference into that list would name the page after it by the time it is emitted.
    void answer(QString pageAddress, const ResolvedMedia& media);
    void finish(const QString& errorForTheRest);
    // Only the end of the error stream explains a failure; the rest is not kept.
    void keepErrorTail();
    // Counts what the run printed; past its bound the run is ended (true).
    bool printedTooMuch(qsizetype moreBytes);

    QString m_resolverPath;
    QString m_workingFolder;
    QString m_toolsFolder;
    QString m_cacheFolder;
    CookieSource m_cookies;
    ChildProcess* m_process;
    QTimer m_timeLimit;
    int m_timeLimitPerPage = 120000;
    QStringList m_pending;
    QByteArray m_partialLine;
    QList<QByteArray> m_bareLines;
    int m_pageCount = 0;
    bool m_running = false;
    bool m_cutShort = false;
    bool m_tooLong = false;
    // Printed past the bound of the whole run (see printedTooMuch).
    bool m_flooded = false;
    // Ended by the time limit or by what it printed, not on request.
    bool m_brokeDown = false;
    qint64 m_printed = 0;
    int m_attempt = 0;
    QByteArray m_errorTail;
};
