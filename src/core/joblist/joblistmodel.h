#pragma once

#include "core/joblist/jobactivity.h"
#include "core/joblist/addresstally.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QVector>

// The job list: one row per accepted video page address, in paste order, addressed by its
// zero-based index. Three texts per row (URL, Title, Status) and an optional detail shown as the
// row's tooltip (for instance why a conversion failed). Not saved.
class JobListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { UrlColumn = 0, TitleColumn = 1, StatusColumn = 2, ColumnCount = 3 };
    // The row's JobActivity, in the status column.
    enum Role { ActivityRole = Qt::UserRole + 2 };

    struct Job {
        QString url;
        QString title;
        QString status;
        QString detail;
        // Stays with the row while rows before it come and go; never reused in one list.
        quint64 id = 0;
        // A row added from a playlist: the list's title and the video's place in it (from 1).
        // Empty and 0 for a row added on its own or from a channel, which is no album.
        QString listTitle;
        int listPosition = 0;
        JobActivity activity;
        // The file a completed row made; empty otherwise.
        QString outputPath;
    };

    explicit JobListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setColumnTitle(Column column, const QString& title);

    void appendJob(const QString& url, const QString& title, const QString& status);
    // Appends the jobs in their order with one insertion, however many there are: a list of
    // thousands would otherwise cost the view one layout per row. Their ids are given here.
    void appendJobs(QVector<Job> jobs);
    const Job& job(int row) const;
    // True when a row's URL equals the address as a whole, letter case ignored.
    bool containsUrl(const QString& address) const;
    // The row of the job with that id now; -1 when it has been removed.
    int rowOfJob(quint64 id) const;
    void setStatus(int row, const QString& status);
    void setDetail(int row, const QString& detail);
    // A change of kind is shown at once; a count at most every 100 ms per row, so a list of
    // rows at work repaints little however often its tools report.
    void setActivity(int row, const JobActivity& activity);
    void setOutputPath(int row, const QString& path);
    // Removes the given rows (any order, duplicates allowed); the others keep their order.
    void removeJobs(QVector<int> rows);
    void clear();

private:
    QVector<Job> m_jobs;
    // When each working row last showed its count, by job id.
    QHash<quint64, qint64> m_activityShownAt;
    QElapsedTimer m_clock;
    // The rows' URLs, for containsUrl without a walk over every row.
    AddressTally m_urls;
    quint64 m_lastId = 0;
    QString m_columnTitles[ColumnCount];
};
