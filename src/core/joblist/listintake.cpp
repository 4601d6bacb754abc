/*
 * Reads list addresses one at a time, each through a new PlaylistLister, and decides whether a
 * listing is handed out at once or needs the user's answer first. enqueue() starts work only when
 * nothing runs. Each list ends in accept(), answer() or a failure, and all of them return to
 * startNext(), so the queue drains list by list. The end is posted through finishLater(), whose
 * m_attempt count drops posts that a later cancel or finish overtook.
 */
#include "core/joblist/listintake.h"

#include "core/resolve/playlistlister.h"

ListIntake::ListIntake(ResolverSetupSource resolver, QObject* parent)
    : QObject(parent)
    , m_resolver(std::move(resolver))
{
}

ListIntake::~ListIntake() = default;

void ListIntake::setVideosToAdd(VideosToAdd videosToAdd)
{
    m_videosToAdd = std::move(videosToAdd);
}

bool ListIntake::isBusy() const
{
    return m_busy;
}

void ListIntake::enqueue(const ListAddress& list)
{
    m_waiting.append(list);
    // Set here and cleared only in the queued finish, so isBusy() stays true even when the list is
    // refused at once.
    m_busy = true;
    if (!isWorking())
        startNext();
}

bool ListIntake::isWorking() const
{
    // A finished lister kept alive until the next startNext() does not count as work.
    return (m_lister != nullptr && m_lister->isRunning()) || m_openQuestion.has_value();
}

void ListIntake::cancel()
{
    if (!m_busy)
        return;
    if (m_lister != nullptr)
        m_lister->cancel();
    m_waiting.clear();
    m_openQuestion.reset();
    endReading();
    // The finish is queued, and it fires only if nothing was enqueued in the meantime.
    finishLater();
}

void ListIntake::endReading()
{
    // std::exchange makes readingEnded() fire once for each reading(kind, -1), however often
    // startNext() or cancel() call this.
    if (std::exchange(m_reading, false))
        Q_EMIT readingEnded();
}

void ListIntake::startNext()
{
    endReading();
    if (m_waiting.isEmpty()) {
        finishLater();
        return;
    }
    m_current = m_waiting.takeFirst();
    // The resolver is set up anew for each list. The last lister may be the one reporting now:
    // it goes once its call has returned.
    if (m_lister != nullptr)
        m_lister->deleteLater();
    m_lister = new PlaylistLister(m_resolver(), this);
    const ListKind kind = m_current.kind;
    connect(m_lister, &PlaylistLister::progress, this, [this, kind](int videos) { Q_EMIT reading(kind, videos); });
    connect(m_lister, &PlaylistLister::finished, this, &ListIntake::listingDone);
    m_lister->start(m_current);
    m_reading = true;
    Q_EMIT reading(kind, -1);
}

void ListIntake::listingDone(const PlaylistListing& listing)
{
    m_listing = listing;
    if (m_videosToAdd)
        m_listing.videos = m_videosToAdd(listing.videos);
    const bool videoPage = !m_current.videoAddress.isEmpty();
    if (!listing.ok()) {
        // The user pasted a video page: its list failing is no reason to refuse the video.
        if (videoPage)
            Q_EMIT videoMeant(m_current.videoAddress);
        else
            Q_EMIT listingFailed(listing);
        startNext();
    } else if (videoPage) {
        ask(ListQuestion::Kind::WholeList);
    } else if (m_listing.videos.size() > manyVideos) {
        ask(ListQuestion::Kind::ManyVideos);
    } else {
        accept();
    }
}

void ListIntake::ask(ListQuestion::Kind kind)
{
    m_openQuestion = kind;
    Q_EMIT questionAsked(ListQuestion { kind, m_listing.kind, int(m_listing.videos.size()) });
}

void ListIntake::answer(bool addAll)
{
    if (!m_openQuestion)
        return;
    // The question is cleared before acting, so a second answer to it is ignored.
    const ListQuestion::Kind asked = *std::exchange(m_openQuestion, std::nullopt);
    if (addAll) {
        // "Add all N" named the number already: a long list is not asked about again.
        accept();
        return;
    }
    if (asked == ListQuestion::Kind::WholeList)
        Q_EMIT videoMeant(m_current.videoAddress);
    startNext();
}

void ListIntake::accept()
{
    // m_listing is emptied while it is handed out, so no listing is kept between lists.
    Q_EMIT listed(std::exchange(m_listing, {}));
    startNext();
}

void ListIntake::finishLater()
{
    const int attempt = ++m_attempt;
    QMetaObject::invokeMethod(
        this,
        [this, attempt] {
            // Dropped when a later post bumped m_attempt, or when work was enqueued after this
            // post; that work's own end posts again.
            if (attempt != m_attempt || !m_waiting.isEmpty() || isWorking())
                return;
            m_busy = false;
            Q_EMIT finished();
        },
        Qt::QueuedConnection);
}
