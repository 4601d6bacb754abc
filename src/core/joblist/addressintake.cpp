#include "core/joblist/addressintake.h"

#include "core/joblist/addressforms.h"
#include "core/joblist/addresstally.h"
#include "core/joblist/joblistmodel.h"
#include "core/joblist/listaddress.h"
#include "core/joblist/listintake.h"
#include "core/joblist/pastedaddress.h"
#include "core/joblist/titlefetchqueue.h"
#include "core/language/textlookup.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <chrono>

namespace {

// How long one slice of judging may hold the thread: a paste of many thousands of addresses is
// judged in slices, so the window keeps answering and the first pages are asked for at once.
constexpr auto judgingSlice = std::chrono::milliseconds(20);

// The refused pieces a warning names: enough to find them, never a box taller than the screen.
constexpr int namedPiecesAtMost = 10;
constexpr int pieceLengthAtMost = 100;

QString listOfPieces(const QStringList& pieces)
{
    QStringList lines;
    for (const QString& piece : pieces.first(std::min<qsizetype>(pieces.size(), namedPiecesAtMost)))
        lines.append(piece.size() > pieceLengthAtMost ? piece.left(pieceLengthAtMost) + u'\u2026' : piece);
    if (pieces.size() > namedPiecesAtMost)
        lines.append(QStringLiteral("\u2026"));
    return lines.join(u'\n');
}

// Why a list could not be listed, naming it through %S.
QString listFailureText(const TextLookup& texts, ListingFailure failure)
{
    switch (failure) {
    case ListingFailure::NotFound:
        return texts.text(QStringLiteral("sList12"), QStringLiteral("The list %S does not exist."));
    case ListingFailure::Private:
        return texts.text(QStringLiteral("sList13"), QStringLiteral("The list %S is private."));
    case ListingFailure::Empty:
        return texts.text(QStringLiteral("sList14"), QStringLiteral("The list %S holds no video that can be converted."));
    case ListingFailure::None:
    case ListingFailure::ResolverFailed:
        break;
    }
    return texts.text(QStringLiteral("sList15"), QStringLiteral("The list %S could not be listed."));
}

} // namespace

AddressIntake::AddressIntake(
    QNetworkAccessManager& network, const JobListModel& jobs, const TextLookup& texts, QObject* parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_texts(texts)
    , m_titles(new TitleFetchQueue(network, this))
{
    connect(m_titles, &TitleFetchQueue::titleFetched, this, &AddressIntake::titleFetched);
    connect(m_titles, &TitleFetchQueue::allDone, this, &AddressIntake::finishWhenIdle);
    // A cleared list wants nothing more of what was pasted.
    connect(&jobs, &JobListModel::modelReset, this, &AddressIntake::abandon);
}

void AddressIntake::setListIntake(ListIntake* lists)
{
    m_lists = lists;
    m_lists->setVideosToAdd([this](const QList<ListedVideo>& videos) { return videosToAdd(videos); });
    connect(m_lists, &ListIntake::listed, this, &AddressIntake::takeListing);
    connect(m_lists, &ListIntake::listingFailed, this, &AddressIntake::noteFailedListing);
    connect(m_lists, &ListIntake::videoMeant, this, &AddressIntake::fetchTitleOf);
    connect(m_lists, &ListIntake::finished, this, &AddressIntake::finishWhenIdle);
}

void AddressIntake::setPageFetchLimits(const HttpGetLimits& limits)
{
    m_titles->setLimits(limits);
}

bool AddressIntake::isBusy() const
{
    return m_titles->isBusy() || (m_lists != nullptr && m_lists->isBusy()) || hasUnjudgedPieces();
}

bool AddressIntake::hasUnjudgedPieces() const
{
    return m_nextPiece < m_unjudged.size();
}

void AddressIntake::take(const QString& text)
{
    QStringList pieces = splitAddressList(text);
    if (pieces.isEmpty())
        pieces.append(QString()); // nothing at all is refused like any other text
    m_outcome.pieces += int(pieces.size());
    const bool sliceWaiting = hasUnjudgedPieces();
    m_unjudged.append(pieces);
    if (!sliceWaiting)
        judgeSlice();
}

std::optional<QString> AddressIntake::videoAddressOf(const QString& piece)
{
    const QString address = canonicalVideoAddress(normalizePastedAddress(piece));
    if (!isVideoServiceAddress(address))
        return std::nullopt;
    return address;
}

void AddressIntake::judgeSlice()
{
    // A slice planned before the list was cleared finds nothing left to judge.
    if (!hasUnjudgedPieces())
        return;
    QElapsedTimer clock;
    clock.start();
    QStringList fresh;
    while (hasUnjudgedPieces() && !clock.hasExpired(judgingSlice.count())) {
        const QString& piece = m_unjudged.at(m_nextPiece++);
        if (m_lists != nullptr) {
            if (std::optional<ListAddress> list = classifyListAddress(piece)) {
                // A video page meant alone is added as such a page always was.
                if (!list->videoAddress.isEmpty())
                    list->videoAddress = videoAddressOf(piece).value_or(list->videoAddress);
                m_lists->enqueue(*list);
                continue;
            }
        }
        const std::optional<QString> address = videoAddressOf(piece);
        if (!address) {
            m_outcome.refused.append(piece);
            continue;
        }
        // An address already listed, on its way, or twice in the text is passed over silently.
        if (m_jobs.containsUrl(*address) || m_titles->contains(*address))
            continue;
        const QString identity = addressIdentity(*address);
        if (!m_outcome.queued.contains(identity)) {
            m_outcome.queued.insert(identity);
            fresh.append(*address);
        }
    }
    if (hasUnjudgedPieces()) {
        QTimer::singleShot(0, this, &AddressIntake::judgeSlice);
    } else {
        m_unjudged.clear();
        m_nextPiece = 0;
    }
    // The pages arrive later; only the rows wait for them. Once every piece is judged and no
    // list is being read, an empty queue finishes the intake here.
    m_titles->enqueue(fresh);
}

void AddressIntake::abandon()
{
    if (!isBusy())
        return;
    m_unjudged.clear();
    m_nextPiece = 0;
    m_titles->clear();
    m_outcome = {};
    // A list being read is stopped; its own finished() then ends the intake, so it ends once.
    if (m_lists != nullptr && m_lists->isBusy()) {
        m_lists->cancel();
        return;
    }
    Q_EMIT finished({});
}

void AddressIntake::titleFetched(const QString& address, const std::optional<QString>& title)
{
    if (!title) {
        ++m_outcome.unreachable;
        return;
    }
    // The list may have gained the address while its page was on the way.
    if (!m_jobs.containsUrl(address))
        Q_EMIT rowReady(address, *title);
}

QList<ListedVideo> AddressIntake::videosToAdd(const QList<ListedVideo>& videos) const
{
    QList<ListedVideo> toAdd;
    QSet<QString> taken;
    for (const ListedVideo& video : videos) {
        const QString identity = addressIdentity(video.address);
        if (m_jobs.containsUrl(video.address) || m_titles->contains(video.address) || taken.contains(identity))
            continue;
        taken.insert(identity);
        toAdd.append(video);
    }
    return toAdd;
}

// The rows a list gives: those still to add now (the list may have changed while its question
// was open), with the list's title and their place for a playlist; a channel's videos are no
// album.
void AddressIntake::takeListing(const PlaylistListing& listing)
{
    m_outcome.privateEntries += listing.skipped;
    const bool album = listing.kind != ListKind::Channel;
    QVector<JobListModel::Job> jobs;
    for (const ListedVideo& video : videosToAdd(listing.videos)) {
        JobListModel::Job job;
        job.url = video.address;
        job.title = video.title;
        job.listTitle = album ? listing.title : QString();
        job.listPosition = album ? video.position : 0;
        jobs.append(job);
    }
    if (!jobs.isEmpty())
        Q_EMIT rowsReady(jobs);
}

void AddressIntake::noteFailedListing(const PlaylistListing& listing)
{
    PlaylistListing failed = listing;
    failed.videos.clear();
    m_outcome.failedLists.append(failed);
}

void AddressIntake::fetchTitleOf(const QString& videoAddress)
{
    if (!m_jobs.containsUrl(videoAddress) && !m_titles->contains(videoAddress))
        m_titles->enqueue({ videoAddress });
}

void AddressIntake::finishWhenIdle()
{
    if (!isBusy())
        finish();
}

void AddressIntake::finish()
{
    Q_EMIT finished(warnings(std::exchange(m_outcome, {})));
}

QStringList AddressIntake::warnings(const Outcome& outcome) const
{
    // One warning for what was passed over: the refused pieces (a single piece is refused as it
    // always was, unnamed), the lists that could not be read and the private or deleted entries.
    QStringList passedOver;
    if (!outcome.refused.isEmpty()) {
        QString text = m_texts.text(QStringLiteral("sMex11"), QStringLiteral("The URL format is not valid."));
        if (outcome.pieces > 1)
            text += QStringLiteral("\n\n") + listOfPieces(outcome.refused);
        passedOver.append(text);
    }
    for (const PlaylistListing& list : outcome.failedLists)
        passedOver.append(withPlaceholder(listFailureText(m_texts, list.failure), list.listAddress));
    if (outcome.privateEntries > 0) {
        passedOver.append(withPlaceholder(
            m_texts.text(QStringLiteral("sList11"), QStringLiteral("Private or deleted videos skipped: %S")),
            QString::number(outcome.privateEntries)));
    }
    QStringList shown;
    if (!passedOver.isEmpty())
        shown.append(passedOver.join(QStringLiteral("\n\n")));
    if (outcome.unreachable > 0)
        shown.append(m_texts.text(QStringLiteral("sMex12"), QStringLiteral("Cannot connect to Internet.")));
    return shown;
}
