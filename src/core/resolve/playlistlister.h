#pragma once

#include "core/joblist/listaddress.h"
#include "core/resolve/playlistlisting.h"
#include "core/resolve/resolversetup.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class ResolverRun;
struct ResolverPlan;
struct ResolverRunEnd;

// The resolver's arguments for listing one list flat, one run for the whole list and no page
// fetched per video: "--ignore-config --flat-playlist -J -- <address>" for youtube-dl and every
// yt-dlp (all of them know these, and a configuration file could otherwise change what is
// listed); yt-dlp from 2025.11.12 on also gets --no-update, our cache folder and UTF-8, as for
// single videos. No JavaScript runtime: listing reads no player. The user's cookies as for single
// videos (see cookieArguments). The address comes after "--".
QStringList listingArguments(
    const ResolverPlan& plan, const QString& cacheFolder, const CookieSource& cookies, const QString& listAddress);

// Lists the videos of one playlist, mix, album or channel with one run of the resolver (a
// ResolverRun), off the window thread: the tool runs as a child process and its answer is read
// in the thread pool. The run is bounded in time (10 minutes) and in output (64 MiB, some 15
// times what a list of 5,000 entries takes); either ends it as failed.
class PlaylistLister final : public QObject {
    Q_OBJECT
public:
    explicit PlaylistLister(ResolverSetup setup, QObject* parent = nullptr);

    void setTimeLimit(int ms);
    void setOutputLimit(qsizetype bytes);

    // Asynchronous; finished() follows, never from inside start(). Ignored while listing.
    void start(const ListAddress& list);
    // Ends the resolver and drops what was read, at once: no signal follows, nothing is left
    // running.
    void cancel();
    bool isRunning() const;

Q_SIGNALS:
    // How many videos the list holds so far. The resolver writes a flat list all at once when it
    // has it, so this comes once, when the answer has been read, before finished().
    void progress(int videosSoFar);
    void finished(const PlaylistListing& listing);

private:
    void runEnded(const ResolverRunEnd& end);
    void parseInThreadPool();
    void finish(const PlaylistListing& listing);

    ResolverRun* m_run;
    int m_timeLimit = 10 * 60 * 1000;
    qsizetype m_outputLimit = qsizetype(64) * 1024 * 1024;
    ListAddress m_list;
    QByteArray m_output;
    // Counts starts and cancels: a parse belonging to an older one is dropped.
    int m_attempt = 0;
    bool m_running = false;
};
