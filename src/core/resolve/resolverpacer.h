#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class TextLookup;

// YouTube answers about 300 videos an hour from one computer without an account (some 2,000
// with one) and then refuses every video for up to an hour. A run never asks for more than
// pagesPerHour() in any rolling hour: a run of more rows than that asks for one page at a time,
// evenly spaced over the hour; a run that fits is not slowed at all.

// How many pages a run may ask for in an hour: 250 without cookies, 1,500 with them (below
// YouTube's limits, so the run stays clear of them).
int pagesPerHour(bool withCookies);

// How long, from now, the run must wait before it asks for its next page: runRows rows in the
// run, pagesAsked pages asked since it started elapsedMs ago. 0: at once. A paced run's page k
// (from 0) is asked no earlier than k hours / pagesPerHour after the start.
qint64 resolverWaitMs(int runRows, bool withCookies, int pagesAsked, qint64 elapsedMs);

// What a run of runRows rows that will be paced says before it starts ("About 2 h for 600
// videos: ..."); empty for a run that is not paced.
QString pacingNotice(int runRows, bool withCookies, const TextLookup& texts);

// The pacing of one batch run's resolver runs: asked before each one, it says whether it may
// start now and, when not, says mayStartAgain() once it may.
class ResolverPacer final : public QObject {
    Q_OBJECT
public:
    explicit ResolverPacer(QObject* parent = nullptr);

    // A run of runRows rows starts now.
    void begin(int runRows, bool withCookies);
    // Whether a resolver run may start now; when not, mayStartAgain() follows when it may.
    bool mayStartNow();
    // How many of wanted pages the next resolver run may ask for: one at a time while paced.
    int pagesForNextRun(int wanted) const;
    // The next resolver run asks for count pages.
    void pagesAsked(int count);
    // The run ends: nothing follows.
    void stop();

Q_SIGNALS:
    void mayStartAgain();

private:
    bool isPaced() const;

    QElapsedTimer m_started;
    QTimer m_wake;
    int m_runRows = 0;
    bool m_withCookies = false;
    int m_pagesAsked = 0;
};
