#include "run/standinrowtools.h"

#include "core/resolve/resolvererror.h"

#include <QFile>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {

using Step = StandInRowTools::Step;
using Outcome = StandInRowTools::Outcome;

// Combines step number and page, e.g. Download (1) and page "p" give "1 p", so one map holds each
// page's outcome at each step and hanging tools can be matched by the same key.
QString key(const QString& page, Step step)
{
    return QString::number(int(step)) + u' ' + page;
}

QUrl mediaAddressOf(const QString& page)
{
    QUrl address(QStringLiteral("http://media.invalid/clip"));
    address.setQuery({ { QStringLiteral("page"), page } });
    return address;
}

// What yt-dlp writes for each way a page fails.
QString errorLineOf(Outcome outcome)
{
    // RateLimited and RateLimitedOnce share one line because they differ only in whether the
    // outcome is reset after the first answer; outcomes not listed, such as Fail, get a generic
    // line.
    switch (outcome) {
    case Outcome::RateLimited:
    case Outcome::RateLimitedOnce:
        return QStringLiteral("ERROR: [youtube] id: Video unavailable. This content isn't available, try again later.");
    case Outcome::BotCheck:
        return QStringLiteral("ERROR: [youtube] id: Sign in to confirm you're not a bot.");
    case Outcome::OutOfDate:
        return QStringLiteral("ERROR: [youtube] id: unable to download video data: HTTP Error 403: Forbidden");
    default:
        return QStringLiteral("ERROR: stand-in failure");
    }
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Succeeds only when the file opens and every byte is written; a short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What each stand-in shares: its step is counted while it runs, and it ends once.
template <typename Tool> class StandIn : public Tool {
public:
    StandIn(StandInRowTools& tools, Step step)
        : m_tools(tools)
        , m_step(step)
    {
    }
    // Destroying a tool that is still running ends it, so the step's running count drops and its
    // hang entry is removed.
    ~StandIn() override { end(); }

protected:
    // Marks the tool running before counting the start, so that a later end() is not ignored.
    void begin()
    {
        m_running = true;
        m_tools.started(m_step);
    }
    void end()
    {
        // end() can be reached from a queued report, a breakdown, the resolver's last answer and
        // the destructor; the guard lets only the first one count, so each start is matched by one
        // end.
        if (!m_running)
            return;
        m_running = false;
        // The hang entry is dropped before the end is counted, whichever way the tool ended.
        m_tools.unhangs(this);
        m_tools.ended(m_step);
    }
    // Does what the page's outcome says, through the event loop; a hanging tool waits to be
    // stopped or released (see StandInRowTools::releaseHanging).
    template <typename Finish, typename Fail> void act(const QString& page, Finish finish, Fail fail)
    {
        const Outcome outcome = m_tools.outcome(page, m_step);
        // A hang registers a release that finishes the tool rather than failing it, still reported
        // through later() and so from the event loop.
        if (outcome == Outcome::Hang) {
            m_tools.hangs(page, m_step, this, [this, finish] { later(finish); });
            return;
        }
        // Every outcome other than Hang and Fail finishes successfully here, including the ones
        // that only the resolver gives meaning to.
        if (outcome == Outcome::Fail)
            later(fail);
        else
            later(finish);
    }
    template <typename Then> void later(Then then)
    {
        // The timer is tied to this object, so Qt drops the call if the tool is destroyed first;
        // if the tool ended meanwhile, m_running is false and nothing is reported, so of several
        // queued reports only the first is delivered.
        QTimer::singleShot(0, this, [this, then] {
            if (!m_running)
                return;
            // The tool ends before the signal goes out, so handlers already see the step's running
            // count lowered.
            end();
            then();
        });
    }
    bool m_running = false;

private:
    StandInRowTools& m_tools;
    Step m_step;
};

class StandInResolver final : public StandIn<PageResolver> {
public:
    // pagesPerRun is copied when the tool is made, so changing it on the factory affects only
    // resolvers made afterwards.
    explicit StandInResolver(StandInRowTools& tools)
        : StandIn(tools, Step::Resolver)
        , m_pagesPerRun(tools.pagesPerRun)
        , m_tools(tools)
    {
    }
    int pagesPerRun() const override { return m_pagesPerRun; }
    void start(const QStringList& pages) override
    {
        begin();
        m_tools.resolverRuns.append(pages);
        m_pending = pages;
        for (const QString& page : pages) {
            // Whether to queue an answer is decided now, but answer() reads the outcome again when
            // its timer fires, so a setOutcome made in between changes the answer.
            if (m_tools.outcome(page, Step::Resolver) != Outcome::Hang)
                QTimer::singleShot(0, this, [this, page] { answer(page, m_tools.outcome(page, Step::Resolver)); });
        }
        // Only the first hanging page is registered, since the factory keeps one hang entry per
        // tool; its release answers every page still pending with Finish. E.g. pages a, b, c with
        // b hanging: a and c are answered, the run stays open, and releaseHanging answers b.
        const auto hanging = std::find_if(pages.cbegin(), pages.cend(),
            [this](const QString& page) { return m_tools.outcome(page, Step::Resolver) == Outcome::Hang; });
        if (hanging != pages.cend())
            m_tools.hangs(*hanging, Step::Resolver, this, [this] { answerTheRest(Outcome::Finish); });
    }
    void stop() override
    {
        // Each page still pending is answered as failed on the next event-loop turn; pages already
        // answered are not repeated.
        QTimer::singleShot(0, this, [this] { answerTheRest(Outcome::Fail); });
    }

private:
    void answer(const QString& page, Outcome outcome)
    {
        // BreakDown takes effect only for a page still pending, and ends the run without a normal
        // answer for it or any other pending page.
        if (outcome == Outcome::BreakDown && m_pending.contains(page)) {
            breakDown();
            return;
        }
        // A page no longer pending (already answered, failed by stop, or dropped by a breakdown)
        // is ignored, so each page is answered at most once.
        if (!m_pending.removeOne(page))
            return;
        if (outcome == Outcome::RateLimitedOnce)
            m_tools.setOutcome(page, Step::Resolver, Outcome::Finish);
        ResolvedMedia media;
        media.ok = outcome == Outcome::Finish;
        media.address = media.ok ? mediaAddressOf(page).toString() : QString();
        media.errorLine = media.ok ? QString() : errorLineOf(outcome);
        // The error kind comes from classifyResolverError run on the yt-dlp-like line; a success
        // passes it an empty line.
        media.error = classifyResolverError(media.errorLine);
        Q_EMIT resolved(page, media);
        // The run ends with the answer for the last pending page, and finished follows resolved
        // for that page.
        if (m_pending.isEmpty() && m_running) {
            end();
            Q_EMIT finished();
        }
    }
    void breakDown()
    {
        ResolvedMedia none;
        none.runBrokeDown = true;
        // Copying and clearing m_pending first makes any answer still queued for these pages a
        // no-op; each of them, the breaking page included, gets an answer marked runBrokeDown with
        // no address.
        const QStringList rest = m_pending;
        m_pending.clear();
        for (const QString& page : rest)
            Q_EMIT resolved(page, none);
        end();
        Q_EMIT finished();
    }
    void answerTheRest(Outcome outcome)
    {
        // Iterates a copy because answer() removes pages from m_pending as it goes.
        const QStringList rest = m_pending;
        for (const QString& page : rest)
            answer(page, outcome);
    }

    int m_pagesPerRun;
    StandInRowTools& m_tools;
    QStringList m_pending;
};

class StandInDownload final : public StandIn<MediaFetcher> {
public:
    explicit StandInDownload(StandInRowTools& tools)
        : StandIn(tools, Step::Download)
        , m_tools(tools)
    {
    }
    void start(const QUrl& address, const Headers&, const QString& destination) override
    {
        begin();
        const QString page = QUrlQuery(address).queryItemValue(QStringLiteral("page"), QUrl::FullyDecoded);
        // Refused is checked before act(), so such a page neither hangs nor fails with 404; it
        // reports the refused address and then a failed finish like a download that was too slow.
        if (m_tools.outcome(page, Step::Download) == Outcome::Refused) {
            later([this] {
                Q_EMIT addressRefused();
                Q_EMIT finished(false, QStringLiteral("The download was slower than 100 bytes per second"));
            });
            return;
        }
        act(
            page,
            [this, page, destination] {
                // Progress and counted bytes both equal the page's length, e.g. 5 for "page1",
                // matching the bytes written next.
                Q_EMIT progressChanged(page.size(), page.size());
                Q_EMIT bytesCounted(page.size(), page.size());
                Q_EMIT finished(writeFile(destination, page.toUtf8()), {});
            },
            [this] { Q_EMIT finished(false, QStringLiteral("HTTP 404")); });
    }
    void stop() override
    {
        // Queues a failed finish with no message; a report from act() that fires first wins, since
        // later() reports only while running.
        later([this] { Q_EMIT finished(false, {}); });
    }
    void resume(const QUrl&, const Headers&) override { }

private:
    StandInRowTools& m_tools;
};

class StandInTranscoder final : public StandIn<MediaTranscoder> {
public:
    explicit StandInTranscoder(StandInRowTools& tools)
        : StandIn(tools, Step::Transcoder)
    {
    }
    void start(const QStringList& arguments) override
    {
        begin();
        // The input is the argument after "-i"; without "-i", indexOf gives -1 and value(0) takes
        // the first argument. An unreadable input gives an empty page, whose outcome is Finish
        // unless one is set for the empty page.
        QFile source(arguments.value(arguments.indexOf(QStringLiteral("-i")) + 1));
        const QString page = source.open(QIODevice::ReadOnly) ? QString::fromUtf8(source.readAll()) : QString();
        // The output is taken to be the last argument.
        const QString destination = arguments.constLast();
        act(
            page,
            [this, destination] {
                // Duration and progress are both 60, so the run sees the transcoding complete
                // before finished.
                Q_EMIT durationKnown(60);
                Q_EMIT progress(60);
                // An empty message means success; the 6000 bytes of 'a' give the output a known
                // size.
                Q_EMIT finished(
                    writeFile(destination, QByteArray(6000, 'a')) ? QString() : QStringLiteral("unwritable"));
            },
            [this] { Q_EMIT finished(QStringLiteral("Invalid data found when processing input")); });
    }
    void stop() override
    {
        later([this] { Q_EMIT finished({}); });
    }
};

class StandInCoverFetcher final : public CoverFetcher {
public:
    void start(const QUrl&, const QString&) override
    {
        // Neither counted nor driven by outcomes: each start reports an empty result on the next
        // event-loop turn, and stop() leaves that report queued.
        QTimer::singleShot(0, this, [this] { Q_EMIT finished({}); });
    }
    void stop() override { }
};

class StandInTagger final : public StandIn<FileTagger> {
public:
    explicit StandInTagger(StandInRowTools& tools)
        : StandIn(tools, Step::Tagger)
    {
    }
    void start(std::shared_ptr<PartialOutput>, const TrackInfo& track, const QByteArray&) override
    {
        begin();
        // The tagger has no page of its own, so its outcome is looked up with the track's comment
        // as the page.
        act(
            track.comment, [this] { Q_EMIT finished({}); },
            [this] { Q_EMIT finished(QStringLiteral("Cannot save the tags")); });
    }
};

} // namespace

void StandInRowTools::setOutcome(const QString& page, Step step, Outcome outcome)
{
    // A later call for the same page and step replaces the earlier outcome.
    m_outcomes.insert(key(page, step), outcome);
}

StandInRowTools::Outcome StandInRowTools::outcome(const QString& page, Step step) const
{
    // Pairs never set default to Finish; once releaseHanging has run, Hang reads as Finish, so no
    // tool starts hanging afterwards.
    const Outcome told = m_outcomes.value(key(page, step), Outcome::Finish);
    return m_released && told == Outcome::Hang ? Outcome::Finish : told;
}

void StandInRowTools::releaseHanging()
{
    // m_released is set before the releases run so the outcomes they read no longer say Hang; the
    // map is copied and cleared first because each release ends its tool, whose end() calls
    // unhangs() on it.
    m_released = true;
    const QList<Hanging> hanging = m_hanging.values();
    m_hanging.clear();
    for (const Hanging& tool : hanging)
        tool.release();
}

bool StandInRowTools::isHanging(const QString& page, Step step) const
{
    const QString wanted = key(page, step);
    return std::any_of(
        m_hanging.cbegin(), m_hanging.cend(), [&wanted](const Hanging& tool) { return tool.key == wanted; });
}

void StandInRowTools::started(Step step)
{
    // Both starts and ends count, so any activity makes startsAndEnds() nonzero.
    ++m_startsAndEnds;
    int& running = m_running[int(step)];
    ++running;
    // Keeps the most tools of a step running at once; e.g. two downloads started before either
    // ended give mostRunning(Download) of 2.
    m_mostRunning[int(step)] = std::max(m_mostRunning[int(step)], running);
}

void StandInRowTools::ended(Step step)
{
    ++m_startsAndEnds;
    --m_running[int(step)];
}

void StandInRowTools::hangs(const QString& page, Step step, QObject* tool, std::function<void()> release)
{
    // Keyed by the tool, so a second hang of the same tool replaces its first entry.
    m_hanging.insert(tool, { key(page, step), std::move(release) });
}

void StandInRowTools::unhangs(QObject* tool)
{
    m_hanging.remove(tool);
}

std::unique_ptr<PageResolver> StandInRowTools::makeResolver(const QString&)
{
    return std::make_unique<StandInResolver>(*this);
}

std::unique_ptr<MediaFetcher> StandInRowTools::makeMediaFetcher()
{
    return std::make_unique<StandInDownload>(*this);
}

std::unique_ptr<MediaTranscoder> StandInRowTools::makeTranscoder(const QString&)
{
    return std::make_unique<StandInTranscoder>(*this);
}

std::unique_ptr<CoverFetcher> StandInRowTools::makeCoverFetcher()
{
    // The cover fetcher gets no reference to this object, so covers never show in running() or
    // startsAndEnds().
    return std::make_unique<StandInCoverFetcher>();
}

std::unique_ptr<FileTagger> StandInRowTools::makeTagger()
{
    return std::make_unique<StandInTagger>(*this);
}
