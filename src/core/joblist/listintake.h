#pragma once

#include "core/joblist/listaddress.h"
#include "core/resolve/playlistlisting.h"
#include "core/resolve/resolversetup.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class PlaylistLister;

// A choice the user makes before a list's videos are added.
struct ListQuestion {
    enum class Kind {
        WholeList, // a video page that also names a list: the whole list, or only this video?
        ManyVideos, // a list that would add more than manyVideos rows: add them all?
    };
    Kind kind = Kind::WholeList;
    ListKind listKind = ListKind::Playlist;
    int videos = 0; // the rows the list would add
};

// Lists what list addresses name, one list at a time and one resolver run each, and asks the
// questions the user must answer before the videos are added: whether a video page that also
// names a list means the list, and whether a list that would add more than manyVideos rows is
// meant whole. It adds no row itself: it hands out each accepted listing, each video meant alone and each
// failed listing. Nothing is half-added: a listing is handed out whole or not at all.
class ListIntake final : public QObject {
    Q_OBJECT
public:
    static constexpr int manyVideos = 200;

    // The resolver as it is set up at the moment a list is read: the tools may have been
    // updated, or other cookies chosen, since the last list.
    using ResolverSetupSource = std::function<ResolverSetup()>;

    explicit ListIntake(ResolverSetupSource resolver, QObject* parent = nullptr);
    ~ListIntake() override;

    // Which of a listing's videos would be added as rows; the questions count only these, and a
    // listing is handed out with only these. Without it, all of them.
    using VideosToAdd = std::function<QList<ListedVideo>(const QList<ListedVideo>&)>;
    void setVideosToAdd(VideosToAdd videosToAdd);

    // Lists the address after those before it. finished() follows once none is left.
    void enqueue(const ListAddress& list);
    // Ends the listing in progress and forgets the lists waiting and the question open:
    // finished() follows once the current call has returned.
    void cancel();
    // The user's answer to the question asked last: addAll true for "Add all", false for "Only
    // this video" or "Cancel". Ignored when no question is open.
    void answer(bool addAll);
    // From enqueue() until finished().
    bool isBusy() const;

Q_SIGNALS:
    // A list is being read: its kind and how many videos it holds so far (-1 until known). It
    // stays "being read" while its question is open; readingEnded() follows when it is done with.
    void reading(ListKind kind, int videosSoFar);
    void readingEnded();
    void questionAsked(const ListQuestion& question);
    void listed(const PlaylistListing& listing);
    // The video page the user meant instead of its list (or whose list could not be listed).
    void videoMeant(const QString& videoAddress);
    void listingFailed(const PlaylistListing& listing);
    void finished();

private:
    bool isWorking() const;
    void endReading();
    void startNext();
    void listingDone(const PlaylistListing& listing);
    void ask(ListQuestion::Kind kind);
    void accept();
    void finishLater();

    ResolverSetupSource m_resolver;
    VideosToAdd m_videosToAdd;
    QList<ListAddress> m_waiting;
    ListAddress m_current;
    PlaylistListing m_listing;
    std::optional<ListQuestion::Kind> m_openQuestion;
    PlaylistLister* m_lister = nullptr;
    bool m_busy = false;
    bool m_reading = false;
    // Counts cancels: a finish queued before one is dropped.
    int m_attempt = 0;
};
