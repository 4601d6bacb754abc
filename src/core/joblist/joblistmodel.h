#pragma once

#include "core/joblist/addresstally.h"
#include "core/joblist/rowrepaintpacer.h"
#include "core/joblist/rowstage.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QVector>

#include <chrono>

class TextLookup;

// The job list: one row per accepted video page address, in paste order, addressed by its
// zero-based index. Each row has a stage; three texts per row (URL, Title, Status: the stage in
// words) and the stage's details, if any, as the row's tooltip (for instance why a conversion
// failed). Not saved.
//
// A stage is put in words when it is set, in the language pack in force then, and keeps them:
// a status already shown stays in the language it was shown in when the user picks another
// pack, and so does a stage that moves on without changing its words (converting seconds).
class JobListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { UrlColumn = 0, TitleColumn = 1, StatusColumn = 2, ColumnCount = 3 };
    // The row's RowStage, in the status column.
    enum Role { StageRole = Qt::UserRole + 1 };

    struct Job {
        QString url;
        QString title;
        RowStage stage;
        // The stage as the status column shows it.
        QString statusText;
        // Stays with the row while rows before it come and go; never reused in one list.
        quint64 id = 0;
        // A row added from a playlist: the list's title and the video's place in it (from 1).
        // Empty and 0 for a row added on its own or from a channel, which is no album.
        QString listTitle;
        int listPosition = 0;
    };

    explicit JobListModel(const TextLookup& texts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setColumnTitle(Column column, const QString& title);

    // A new row is ready.
    void appendJob(const QString& url, const QString& title);
    // Appends the jobs in their order with one insertion, however many there are: a list of
    // thousands would otherwise cost the view one layout per row. Each is a new row, ready; its
    // stage and id are given here.
    void appendJobs(QVector<Job> jobs);
    const Job& job(int row) const;
    // True when a row's URL equals the address as a whole, letter case ignored.
    bool containsUrl(const QString& address) const;
    // The row of the job with that id now; -1 when it has been removed. Looked up, not searched
    // for: a run asks this for every row at every step.
    int rowOfJob(quint64 id) const;
    // A new stage is told to the views at once, and so is a row's first count; a further count
    // (bytes, seconds) at most once every countInterval per row, so a list of rows at work
    // repaints little however often its tools report.
    void setStage(int row, const RowStage& stage);
    void setCountInterval(std::chrono::milliseconds interval);
    // Removes the given rows (any order, duplicates allowed); the others keep their order.
    void removeJobs(QVector<int> rows);
    void clear();

private:
    void tellCounts(const QHash<quint64, QList<int>>& rows);

    const TextLookup& m_texts;
    QVector<Job> m_jobs;
    RowRepaintPacer m_countRepaints;
    // The rows' URLs, for containsUrl without a walk over every row.
    AddressTally m_urls;
    // Which row each job id is in. Rows removed move the ones after them: the index is then made
    // again, once, by the next lookup, however many rows went.
    mutable QHash<quint64, int> m_rowOfId;
    mutable bool m_rowIndexStale = false;
    quint64 m_lastId = 0;
    QString m_columnTitles[ColumnCount];
};
