#pragma once

#include "core/run/rowtools.h"

#include <QHash>
#include <QPointer>

#include <functional>

// Stand-ins for a row's tools that do their work in an instant (through the event loop, as the
// real ones report) or, when told, fail or hang at a step for a page until stopped or
// released. They follow the page along: the resolver gives an address that names it, the
// download writes it into the media file, the transcoder reads it from there and writes an
// output of 6000 bytes, the tagger knows it by the comment. The cover fetcher never finds a
// picture.
class StandInRowTools final : public RowToolFactory {
public:
    enum class Step { Resolver, Download, Transcoder, Tagger };
    // The resolver may also answer as YouTube does when it limits requests (every time, or
    // only the first time it is asked about the page) or asks for the bot check; fail the way
    // an out-of-date resolver does (OutOfDate); or break down at this page (BreakDown), leaving
    // it and the pages not answered yet without an answer.
    // The download may have its address refused (HTTP 403) and, before a new address comes,
    // end as one too slow does (Refused).
    enum class Outcome { Finish, Fail, Hang, RateLimited, RateLimitedOnce, BotCheck, OutOfDate, BreakDown, Refused };
    static constexpr int StepCount = 4;

    void setOutcome(const QString& page, Step step, Outcome outcome);
    // Every hanging tool finishes now, and none hangs from here on.
    void releaseHanging();

    int pagesPerRun = 3;
    // Tools started and not yet finished, stopped or destroyed, per step.
    int running(Step step) const { return m_running[int(step)]; }
    int mostRunning(Step step) const { return m_mostRunning[int(step)]; }
    bool isHanging(const QString& page, Step step) const;
    // Tools started plus tools ended so far: whether anything happened.
    int startsAndEnds() const { return m_startsAndEnds; }
    int hangingCount() const { return static_cast<int>(m_hanging.size()); }
    // The pages of each resolver run, in the order the runs started.
    QList<QStringList> resolverRuns;

    std::unique_ptr<PageResolver> makeResolver(const QString& workingFolder) override;
    std::unique_ptr<MediaFetcher> makeMediaFetcher() override;
    std::unique_ptr<MediaTranscoder> makeTranscoder(const QString& logPath) override;
    std::unique_ptr<CoverFetcher> makeCoverFetcher() override;
    std::unique_ptr<FileTagger> makeTagger() override;

    // For the stand-ins.
    Outcome outcome(const QString& page, Step step) const;
    void started(Step step);
    void ended(Step step);
    // release: what the hanging tool does when released.
    void hangs(const QString& page, Step step, QObject* tool, std::function<void()> release);
    void unhangs(QObject* tool);

private:
    QHash<QString, Outcome> m_outcomes;
    bool m_released = false;
    int m_startsAndEnds = 0;
    int m_running[StepCount] = {};
    int m_mostRunning[StepCount] = {};
    struct Hanging {
        QString key;
        std::function<void()> release;
    };
    QHash<QObject*, Hanging> m_hanging;
};
