#pragma once

#include "core/joblist/addresstally.h"
#include "core/network/httpgettext.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The title fetches of pasted or dropped addresses: a few pages at a time (a list of fifty does
// not open fifty connections at once), and the answers handed out in the order the addresses
// came, so the job list keeps the order of the pasted list whichever page answers first.
class TitleFetchQueue final : public QObject {
    Q_OBJECT
public:
    explicit TitleFetchQueue(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~TitleFetchQueue() override;

    // Pages fetched at the same time (at least one).
    static constexpr int concurrentFetches = 3;

    void setLimits(const HttpGetLimits& limits) { m_limits = limits; }

    // Queues the addresses after those already queued.
    void enqueue(const QStringList& addresses);
    // True from the first enqueue until allDone().
    bool isBusy() const { return !m_entries.empty(); }
    // True when the address is queued or being fetched (letter case ignored).
    bool contains(const QString& address) const;
    // Forgets every queued address and ends the fetches on the way: no titleFetched() or
    // allDone() follows for them.
    void clear();

Q_SIGNALS:
    // One per queued address, in queue order: its title, or nothing when the page could not
    // be fetched.
    void titleFetched(const QString& address, const std::optional<QString>& title);
    // Every queued address has been handed out.
    void allDone();

private:
    struct Entry {
        QString address;
        bool started = false;
        bool done = false;
        std::optional<QString> title;
    };

    void startFetches();
    void handOutInOrder();

    QNetworkAccessManager& m_network;
    HttpGetLimits m_limits;
    std::deque<Entry> m_entries;
    AddressTally m_queued;
    // The context of the fetches on the way; replaced to end them all at once.
    std::unique_ptr<QObject> m_fetches;
    int m_inFlight = 0;
    // Each entry's number, so an answer finds its entry after those before it were handed out.
    quint64 m_firstNumber = 0;
};
