/*
 * Runs title fetches for queued addresses, at most concurrentFetches at a time, and hands the
 * results out strictly in queue order. startFetches() launches unstarted entries from the front of
 * the deque. Each callback marks its entry done, and handOutInOrder() emits the finished front run
 * and starts more. Each entry is numbered m_firstNumber plus its position, so a callback finds its
 * entry after earlier ones were popped.
 */
#include "core/joblist/titlefetchqueue.h"

#include "core/joblist/videotitle.h"

TitleFetchQueue::TitleFetchQueue(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_fetches(std::make_unique<QObject>())
{
}

TitleFetchQueue::~TitleFetchQueue() = default;

void TitleFetchQueue::enqueue(const QStringList& addresses)
{
    for (const QString& address : addresses) {
        Entry entry;
        entry.address = address;
        m_queued.add(address);
        m_entries.push_back(std::move(entry));
    }
    startFetches();
    // An empty queue still answers, so the caller's "done" comes through one path.
    if (m_entries.empty())
        Q_EMIT allDone();
}

bool TitleFetchQueue::contains(const QString& address) const
{
    return m_queued.contains(address);
}

void TitleFetchQueue::clear()
{
    // The fetches on the way end with their context; their answers never come.
    m_fetches = std::make_unique<QObject>();
    // Numbering moves on past the dropped entries, so new entries get numbers of their own.
    m_firstNumber += m_entries.size();
    m_entries.clear();
    m_queued.clear();
    m_inFlight = 0;
}

void TitleFetchQueue::startFetches()
{
    // Scans from the front, so earlier addresses start first; the loop stops once every slot is in
    // use.
    for (std::size_t index = 0; index < m_entries.size() && m_inFlight < concurrentFetches; ++index) {
        Entry& entry = m_entries[index];
        if (entry.started)
            continue;
        entry.started = true;
        ++m_inFlight;
        const quint64 number = m_firstNumber + index;
        fetchVideoTitle(
            m_network, entry.address, m_fetches.get(),
            [this, number](const std::optional<QString>& title) {
                // Example: m_firstNumber 5, entries 5 to 7. Once 5 is handed out, m_firstNumber is
                // 6 and the answer for 7 lands at index 1.
                Entry& fetched = m_entries[static_cast<std::size_t>(number - m_firstNumber)];
                fetched.done = true;
                fetched.title = title;
                --m_inFlight;
                handOutInOrder();
            },
            m_limits);
    }
}

void TitleFetchQueue::handOutInOrder()
{
    // Finished entries behind an unfinished one wait, which keeps the pasted order.
    while (!m_entries.empty() && m_entries.front().done) {
        const Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        m_queued.remove(entry.address);
        ++m_firstNumber;
        Q_EMIT titleFetched(entry.address, entry.title);
    }
    startFetches();
    if (m_entries.empty())
        Q_EMIT allDone();
}
