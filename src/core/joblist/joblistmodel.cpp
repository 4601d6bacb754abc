/*
 * Keeps the rows in a vector, together with an address tally for duplicate checks and an id-to-row
 * hash for lookups. Appending updates all three at once. Removing only marks the hash stale, and
 * clearing resets all of them together. A row's status text is worked out from its stage only when
 * the stage's wording changes. Further counts are held by the repaint pacer, which hands them back
 * through its due signal to tellCounts.
 */
#include "core/joblist/joblistmodel.h"

#include "core/joblist/rowstagetext.h"

#include <algorithm>

JobListModel::JobListModel(const TextLookup& texts, QObject* parent)
    : QAbstractTableModel(parent)
    , m_texts(texts)
    , m_countRepaints(std::chrono::milliseconds(100))
    , m_columnTitles { QStringLiteral("URL"), QStringLiteral("Title"), QStringLiteral("Status") }
{
    // The pacer hands back the counts it held, as job ids with the roles to repaint.
    connect(&m_countRepaints, &RowRepaintPacer::due, this, &JobListModel::tellCounts);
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
    // With no details the tooltip is a null variant, so views show no tooltip at all.
    if (role == Qt::ToolTipRole)
        return row.stage.details.isEmpty() ? QVariant() : QVariant(row.stage.details);
    if (role == StageRole)
        return index.column() == StatusColumn ? QVariant::fromValue(row.stage) : QVariant();
    // A screen reader hears how far the row has come, which the bar shows.
    if (role == Qt::AccessibleDescriptionRole) {
        // A stage with no known share gives -1 here and so no description; 42 becomes "42%".
        const int percent = stagePercent(row.stage);
        return index.column() == StatusColumn && percent >= 0 ? QVariant(QStringLiteral("%1%").arg(percent)) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case UrlColumn:
        return row.url;
    case TitleColumn:
        return row.title;
    case StatusColumn:
        return row.statusText;
    default:
        return {};
    }
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections get the base class's default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columnTitles[section];
}

void JobListModel::setColumnTitle(Column column, const QString& title)
{
    m_columnTitles[column] = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void JobListModel::appendJob(const QString& url, const QString& title)
{
    Job job;
    job.url = url;
    job.title = title;
    // A single row goes through appendJobs, so its id, status and tally entry are set in one
    // place.
    appendJobs({ job });
}

void JobListModel::appendJobs(QVector<Job> jobs)
{
    if (jobs.isEmpty())
        return;
    // New rows follow the last one: with 5 rows and 3 jobs, rows 5 to 7 are inserted.
    const int first = static_cast<int>(m_jobs.size());
    const RowStage ready = RowStage::ready();
    // The ready text is looked up once for the whole batch, not once per job.
    const QString readyText = rowStageText(ready, m_texts);
    for (qsizetype index = 0; index < jobs.size(); ++index) {
        Job& job = jobs[index];
        job.stage = ready;
        job.statusText = readyText;
        job.id = ++m_lastId;
        m_urls.add(job.url);
        // While the index is stale it is left alone, since the next rowOfJob rebuilds it with
        // these rows anyway.
        if (!m_rowIndexStale)
            m_rowOfId.insert(job.id, first + static_cast<int>(index));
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

void JobListModel::setStage(int row, const RowStage& stage)
{
    // An unchanged stage sends no signal.
    if (row < 0 || row >= m_jobs.size() || m_jobs[row].stage == stage)
        return;
    Job& job = m_jobs[row];
    QList<int> roles { StageRole };
    const StageWording wording = stageWording(stage);
    // Wordings are compared, not stages, so a count moving on keeps its status text and the
    // display role is not sent again.
    if (wording != stageWording(job.stage)) {
        const QString text = wordingText(wording, m_texts);
        if (text != job.statusText) {
            job.statusText = text;
            roles.append(Qt::DisplayRole);
        }
    }
    // Both are worked out before job.stage is overwritten, while the old stage is still there to
    // compare.
    const bool detailsChanged = stage.details != job.stage.details;
    const bool newCount = isFurtherCount(job.stage, stage);
    job.stage = stage;
    if (newCount) {
        // A held-back count returns here, and its roles are later sent by tellCounts.
        if (!m_countRepaints.mayTellCount(job.id, roles))
            return;
    } else
        m_countRepaints.told(job.id);
    const QModelIndex cell = index(row, StatusColumn);
    Q_EMIT dataChanged(cell, cell, roles);
    // The tooltip is the whole row's.
    if (detailsChanged)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1), { Qt::ToolTipRole });
}

void JobListModel::setCountInterval(std::chrono::milliseconds interval)
{
    m_countRepaints.setInterval(interval);
}

// One walk over the rows, however many have counts due.
void JobListModel::tellCounts(const QHash<quint64, QList<int>>& rows)
{
    // One pass over the rows, with one hash lookup each, instead of a row search per due id.
    for (qsizetype row = 0; row < m_jobs.size(); ++row) {
        const auto roles = rows.constFind(m_jobs.at(row).id);
        if (roles == rows.cend())
            continue;
        const QModelIndex cell = index(static_cast<int>(row), StatusColumn);
        Q_EMIT dataChanged(cell, cell, roles.value());
    }
}

int JobListModel::rowOfJob(quint64 id) const
{
    if (m_rowIndexStale) {
        m_rowOfId.clear();
        m_rowOfId.reserve(m_jobs.size());
        for (qsizetype row = 0; row < m_jobs.size(); ++row)
            m_rowOfId.insert(m_jobs.at(row).id, static_cast<int>(row));
        m_rowIndexStale = false;
    }
    // Ids never given out, or already removed, give -1.
    return m_rowOfId.value(id, -1);
}

void JobListModel::removeJobs(QVector<int> rows)
{
    // Descending order keeps each row still to remove in place: {1, 3, 3} becomes {3, 1}, and
    // removing row 3 leaves row 1 where it was.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        if (row < 0 || row >= m_jobs.size())
            continue;
        beginRemoveRows({}, row, row);
        m_countRepaints.forget(m_jobs.at(row).id);
        m_urls.remove(m_jobs.at(row).url);
        m_jobs.remove(row);
        // Only marked stale, so removing many rows costs one later rebuild rather than one reindex
        // per row.
        m_rowIndexStale = true;
        endRemoveRows();
    }
}

void JobListModel::clear()
{
    // m_lastId is left as is, so ids given after a clear never repeat earlier ones.
    beginResetModel();
    m_jobs.clear();
    m_countRepaints.clear();
    m_urls.clear();
    m_rowOfId.clear();
    // An empty index matches the empty row list, so it is not stale.
    m_rowIndexStale = false;
    endResetModel();
}
