#pragma once

#include "core/joblist/joblistmodel.h"
#include "core/network/httpgettext.h"
#include "core/resolve/playlistlisting.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class ListIntake;
class QNetworkAccessManager;
class TextLookup;
class TitleFetchQueue;

// What a pasted or dropped text adds to the job list. The text is split into pieces; each piece
// is put in its address form and judged: a video page address not yet listed has its page
// fetched for the title, one already listed (or met earlier) is passed over silently, anything
// else is refused. Rows come out in the text's order whichever page answers first, and what
// went wrong is told once, when every page has answered.
//
// With a ListIntake, a playlist, album, mix or channel address is handed to it instead: its
// videos come out as one block of rows, in list order, once the list has been read (and the
// user asked where a choice is theirs); the entries the list marks private or deleted are
// counted in the warnings, and a list that cannot be listed is named there.
//
// It holds no window: whoever shows the list appends the rows it hands out and shows the
// warnings it gives. Texts taken while earlier ones are still being fetched join them, with one
// outcome for all. A long text is judged in slices, so the window keeps answering while
// thousands of addresses are taken in. Clearing the job list abandons the intake: the pieces not
// yet judged, the pages not yet answered and a list being read give no rows, and finished()
// comes with no warnings: at once, or once a list being read has stopped.
class AddressIntake final : public QObject {
    Q_OBJECT
public:
    AddressIntake(
        QNetworkAccessManager& network, const JobListModel& jobs, const TextLookup& texts, QObject* parent = nullptr);

    // Bounds of each page fetch (tests shorten the stall limit).
    void setPageFetchLimits(const HttpGetLimits& limits);
    // Where list addresses go; without one they are refused like any other text that is no
    // video page.
    void setListIntake(ListIntake* lists);

    // Takes every address in the text. finished() follows, at once when the text is judged in
    // one slice and nothing is to be fetched.
    void take(const QString& text);
    // True from take() until finished().
    bool isBusy() const;

Q_SIGNALS:
    // A row to add: the page answered and the address is still not listed.
    void rowReady(const QString& address, const QString& title);
    // The videos of one list not yet listed, in list order, to add at once (status left empty).
    void rowsReady(const QVector<JobListModel::Job>& jobs);
    // Every page has answered; the warnings to show, in order (none when all went well).
    void finished(const QStringList& warnings);

private:
    // What the pieces taken so far have met, told once they are all done.
    struct Outcome {
        int pieces = 0;
        QStringList refused;
        int unreachable = 0;
        QList<PlaylistListing> failedLists; // without their videos
        int privateEntries = 0;
        // The identity of every address this intake queued: a repeat judged in a later slice is
        // passed over even when the first one has already left the title queue.
        QSet<QString> queued;
    };

    // The address form of a piece, or nothing when the piece is refused.
    static std::optional<QString> videoAddressOf(const QString& piece);
    // Judges the next pieces for as long as one slice may take, queues the fresh addresses, and
    // comes back for the rest after the window's other events.
    void judgeSlice();
    bool hasUnjudgedPieces() const;
    void abandon();
    void titleFetched(const QString& address, const std::optional<QString>& title);
    // The videos that would be added as rows: not listed, not on their way, not twice.
    QList<ListedVideo> videosToAdd(const QList<ListedVideo>& videos) const;
    void takeListing(const PlaylistListing& listing);
    void noteFailedListing(const PlaylistListing& listing);
    void fetchTitleOf(const QString& videoAddress);
    // Tells the outcome once neither a page nor a list is on its way.
    void finishWhenIdle();
    void finish();
    QStringList warnings(const Outcome& outcome) const;

    const JobListModel& m_jobs;
    const TextLookup& m_texts;
    TitleFetchQueue* m_titles;
    ListIntake* m_lists = nullptr;
    Outcome m_outcome;
    // The pieces taken and m_nextPiece, the first of them not yet judged.
    QStringList m_unjudged;
    qsizetype m_nextPiece = 0;
};
