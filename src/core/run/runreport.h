#pragma once

#include "core/joblist/rowstage.h"

#include <QObject>

class RowLifecycle;
struct RowWork;

// How the rows of the current or last run ended: files made, and rows that failed (a stopped
// row, or one converted before, is neither).
struct RunTally {
    int made = 0;
    int failed = 0;

    // Counts a row's end (step 1), or takes it back (step -1) when the row is tried again.
    void count(const RowStage& end, int step);
};

// What a run shows of itself: the rows' endings and the progress bar. One at a time, a row's
// ending is shown once the rows before it have ended, and the bar follows the first row that has
// not: its bytes while it downloads, its seconds while it converts. Several at once, every ending
// is shown as it comes and the bar counts the rows finished.
class RunReport final : public QObject {
    Q_OBJECT
public:
    explicit RunReport(RowLifecycle& rows, QObject* parent = nullptr);

    void begin(int conversionsAtOnce);
    RunTally tally() const { return m_tally; }
    // The row is tried again: its earlier ending no longer counts.
    void takeBack(const RowWork& row);
    void rowEnded(RowWork& row);
    // One at a time: the endings of the rows before the first unfinished one.
    void showEndsInListOrder();
    // The row's progress moved: on the bar when it is the row the bar follows.
    void showProgress(const RowWork& row);

Q_SIGNALS:
    // Where the progress bar stands (maximum 0 when nothing is known).
    void progressChanged(qint64 value, qint64 maximum);

private:
    void showEnd(RowWork& row);
    bool oneAtATime() const { return m_conversionsAtOnce == 1; }

    RowLifecycle& m_rows;
    RunTally m_tally;
    int m_conversionsAtOnce = 1;
};
