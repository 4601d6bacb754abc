/*
 * Keeps the tally of ended rows and drives the progress bar through RowLifecycle. With several
 * conversions at once, rowEnded() shows each ending as it comes and emits the finished count over
 * the row count. One at a time, showEndsInListOrder() shows the endings in list order, and the bar
 * follows the first unshown row.
 */
#include "core/run/runreport.h"

#include "core/run/rowlifecycle.h"

// Stopped and converted-before endings change neither count; every other kind that is not
// Completed counts as failed.
void RunTally::count(const RowStage& end, int step)
{
    if (end.kind == RowStage::Kind::Completed)
        made += step;
    else if (end.kind != RowStage::Kind::Stopped && end.kind != RowStage::Kind::ConvertedBefore)
        failed += step;
}

RunReport::RunReport(RowLifecycle& rows, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
{
}

void RunReport::begin(int conversionsAtOnce)
{
    m_conversionsAtOnce = conversionsAtOnce;
    m_tally = {};
}

void RunReport::takeBack(const RowWork& row)
{
    if (row.end())
        m_tally.count(*row.end(), -1);
}

void RunReport::rowEnded(RowWork& row)
{
    m_tally.count(*row.end(), 1);
    if (oneAtATime())
        return;
    showEnd(row);
    Q_EMIT progressChanged(m_rows.finishedCount(), static_cast<qint64>(m_rows.rows().size()));
}

void RunReport::showEndsInListOrder()
{
    for (RowWork* row = m_rows.firstUnshown(); row != nullptr && row->step() == RowStep::Finished;
         row = m_rows.firstUnshown())
        showEnd(*row);
}

void RunReport::showEnd(RowWork& row)
{
    m_rows.showEnd(row);
    if (!row.end() || !oneAtATime())
        return;
    // The shown row's bar is reset before it moves on to the next unfinished row, if there is one.
    Q_EMIT progressChanged(0, row.progressMaximum);
    // The bar moves on to the next row, which may be on its way already.
    const RowWork* next = m_rows.firstUnshown();
    if (next != nullptr && next->step() != RowStep::Finished)
        Q_EMIT progressChanged(next->progressValue, next->progressMaximum);
}

void RunReport::showProgress(const RowWork& row)
{
    if (oneAtATime() && m_rows.firstUnshown() == &row)
        Q_EMIT progressChanged(row.progressValue, row.progressMaximum);
}
