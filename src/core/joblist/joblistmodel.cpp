#include "core/joblist/joblistmodel.h"

#include <algorithm>

JobListModel::JobListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_columnTitles { QStringLiteral("URL"), QStringLiteral("Title"), QStringLiteral("Status") }
{
    m_clock.start();
}

int JobListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_jobs.size());
}

int JobListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JobListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_jobs.size())
        return {};
    const Job& row = m_jobs.at(index.row());
    if (role == Qt::ToolTipRole)
        return row.detail.isEmpty() ? QVariant() : QVariant(row.detail);
    if (index.column() == StatusColumn && role == ActivityRole)
        return QVariant::fromValue(row.activity);
    // A screen reader hears how far the row has come, which the bar shows.
    if (index.column() == StatusColumn && role == Qt::AccessibleDescriptionRole)
        return row.activity.percent() >= 0 ? QVariant(QStringLiteral("%1%").arg(row.activity.percent())) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case UrlColumn:
        return row.url;
    case TitleColumn:
        return row.title;
    case StatusColumn:
        return row.status;
    default:
        return {};
    }
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columnTitles[section];
}

void JobListModel::setColumnTitle(Column column, const QString& title)
{
    m_columnTitles[column] = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void JobListModel::appendJob(const QString& url, const QString& title, const QString& status)
{
    const int row = static_cast<int>(m_jobs.size());
    beginInsertRows({}, row, row);
    m_jobs.append(Job { url, title, status, {}, ++m_lastId, {}, 0, {}, {} });
    m_urls.add(url);
    endInsertRows();
}

void JobListModel::appendJobs(QVector<Job> jobs)
{
    if (jobs.isEmpty())
        return;
    const int first = static_cast<int>(m_jobs.size());
    for (Job& job : jobs) {
        job.id = ++m_lastId;
        m_urls.add(job.url);
    }
    beginInsertRows({}, first, first + static_cast<int>(jobs.size()) - 1);
    m_jobs.append(std::move(jobs));
    endInsertRows();
}

const JobListModel::Job& JobListModel::job(int row) const
{
    return m_jobs.at(row);
}

bool JobListModel::containsUrl(const QString& address) const
{
    return m_urls.contains(address);
}

void JobListModel::setStatus(int row, const QString& status)
{
    if (row < 0 || row >= m_jobs.size() || m_jobs[row].status == status)
        return;
    m_jobs[row].status = status;
    const QModelIndex cell = index(row, StatusColumn);
    Q_EMIT dataChanged(cell, cell, { Qt::DisplayRole });
}

void JobListModel::setDetail(int row, const QString& detail)
{
    if (row < 0 || row >= m_jobs.size())
        return;
    m_jobs[row].detail = detail;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1), { Qt::ToolTipRole });
}

void JobListModel::setActivity(int row, const JobActivity& activity)
{
    if (row < 0 || row >= m_jobs.size() || m_jobs[row].activity == activity)
        return;
    Job& job = m_jobs[row];
    const bool sameKind = job.activity.kind == activity.kind;
    job.activity = activity;
    const qint64 now = m_clock.elapsed();
    auto shown = m_activityShownAt.find(job.id);
    if (sameKind && shown != m_activityShownAt.end() && now - shown.value() < 100)
        return;
    if (activity.isWorking())
        m_activityShownAt.insert(job.id, now);
    else
        m_activityShownAt.remove(job.id);
    const QModelIndex cell = index(row, StatusColumn);
    Q_EMIT dataChanged(cell, cell, { ActivityRole, Qt::AccessibleDescriptionRole });
}

void JobListModel::setOutputPath(int row, const QString& path)
{
    if (row >= 0 && row < m_jobs.size())
        m_jobs[row].outputPath = path;
}

int JobListModel::rowOfJob(quint64 id) const
{
    for (qsizetype row = 0; row < m_jobs.size(); ++row) {
        if (m_jobs.at(row).id == id)
            return static_cast<int>(row);
    }
    return -1;
}

void JobListModel::removeJobs(QVector<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        if (row < 0 || row >= m_jobs.size())
            continue;
        beginRemoveRows({}, row, row);
        m_activityShownAt.remove(m_jobs.at(row).id);
        m_urls.remove(m_jobs.at(row).url);
        m_jobs.remove(row);
        endRemoveRows();
    }
}

void JobListModel::clear()
{
    beginResetModel();
    m_jobs.clear();
    m_activityShownAt.clear();
    m_urls.clear();
    endResetModel();
}
