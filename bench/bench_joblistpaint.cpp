// Painting the job list with a progress bar in every row at work: the real main window
// (offscreen platform, a private home and program folder) with 5,000 rows, each downloading.
// Peer: the same view drawing the plain status text (Qt's own item delegate), in the same run.
// Figures: one full repaint of the list's visible part, and one round of progress reports from
// every row (the model keeps the repaints to one per row per 100 ms).

#include "figures.h"

#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "environment/testenvironment.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

constexpr int rowCount = 5000;
constexpr int repeats = 30;

double medianPaintMs(QTreeView& view)
{
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer clock;
        clock.start();
        view.viewport()->grab();
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// Every row reports a step of its download, then the view paints what changed.
double medianReportRoundMs(JobListModel& jobs, QTreeView& view, qint64 step)
{
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer clock;
        clock.start();
        for (int row = 0; row < rowCount; ++row)
            jobs.setStage(row, RowStage::downloading(RowProgress { step * (i + 1), 1000000 }));
        view.viewport()->grab();
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TestEnvironment env;
    AppWindows windows(env.services());
    MainWindow& form = *windows.mainWindow();
    form.show();
    JobListModel& jobs = windows.jobs();
    for (int row = 0; row < rowCount; ++row) {
        jobs.appendJob(QStringLiteral("http://www.youtube.com/watch?v=%1").arg(row), QStringLiteral("Row %1").arg(row));
        jobs.setStage(row, RowStage::downloading(RowProgress { 120000, 1000000 }));
    }
    auto* view = form.findChild<QTreeView*>(QStringLiteral("Lv"));
    note(QStringLiteral("painting the list of %1 rows").arg(rowCount));
    const double barsMs = medianPaintMs(*view);
    const double barsRoundMs = medianReportRoundMs(jobs, *view, 1000);

    QAbstractItemDelegate* bars = view->itemDelegateForColumn(JobListModel::StatusColumn);
    QStyledItemDelegate plain;
    view->setItemDelegateForColumn(JobListModel::StatusColumn, &plain);
    const double plainMs = medianPaintMs(*view);
    const double plainRoundMs = medianReportRoundMs(jobs, *view, 2000);
    view->setItemDelegateForColumn(JobListModel::StatusColumn, bars);

    printRow({ QStringLiteral("Job list repaint, %1 rows with bars (median of %2)").arg(rowCount).arg(repeats),
        formatMilliseconds(barsMs), formatMilliseconds(plainMs), formatRatio(barsMs / plainMs),
        QStringLiteral("< 16 ms"), barsMs < 16.0 });
    printRow({ QStringLiteral("A progress report from each of %1 rows, then a repaint").arg(rowCount),
        formatMilliseconds(barsRoundMs), formatMilliseconds(plainRoundMs), formatRatio(barsRoundMs / plainRoundMs),
        QStringLiteral("< 50 ms"), barsRoundMs < 50.0 });
    return 0;
}
