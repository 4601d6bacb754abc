#pragma once

#include "core/resolve/resolvedmedia.h"
#include "core/resolve/resolversetup.h"
#include "core/run/rowtools.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ResolverRun;
struct ResolverRunEnd;

// Asks the resolver (yt-dlp or youtube-dl) for the media addresses of video pages. One run of
// the tool serves several pages, so its start-up (most of a second of CPU) is paid once for
// them; the run itself (options, limits, error tail, cookies) is a ResolverRun's. The answers
// name their pages and are matched to them by address, never by their order, so a failing page
// spoils no other.
class MediaResolver final : public PageResolver {
    Q_OBJECT
public:
    // Anything the resolver writes goes into workingFolder.
    MediaResolver(ResolverSetup setup, QString workingFolder, QObject* parent = nullptr);

    // How long the resolver may take for each page before it is ended (120 s).
    void setTimeLimit(int ms);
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
    void readAnswers(const QByteArray& output);
    void runEnded(const ResolverRunEnd& end);
    // How a page the run gave no answer for failed.
    ResolvedMedia failure(const QString& page, const ResolverRunEnd& end, const QList<QByteArray>& errorLines,
        bool lastPageLeft) const;
    // Passes the answer on once; the page is taken by value, since it leaves m_pending here.
    void answer(QString pageAddress, const ResolvedMedia& media);

    QString m_resolverPath;
    ResolverRun* m_run;
    int m_timeLimitPerPage = 120000;
    QStringList m_pending;
    QByteArray m_partialLine;
    QList<QByteArray> m_bareLines;
    int m_pageCount = 0;
    bool m_running = false;
    // An answer line longer than any real one ended the run.
    bool m_tooLong = false;
};
