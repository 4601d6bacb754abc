// The rows of the job list as things of their own: the menu on them (right click, the menu key,
// Shift+F10) and a completed row's file opened by a double click or Enter.

#include "core/joblist/joblistmodel.h"
#include "ui/mainwindow/jobrowmenu.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/mainwindowstate.h"
#include "ui/widgets/handlerguard.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>

void MainWindow::connectRowCommands()
{
    m_rowMenu = new JobRowMenu(*m_jobs, m_services.texts, this);
    connect(m_rowMenu, &JobRowMenu::retryRequested, this,
        [this](const QList<quint64>& jobIds) { guarded([&] { retryJobs(jobIds); })(); });
    connect(m_rowMenu, &JobRowMenu::removeRequested, this, guarded([this] { removeSelectedJobs(); }));

    m_jobView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_jobView, &QTreeView::customContextMenuRequested, this, &MainWindow::showRowMenu);
    // Shift+F10 is the menu key of keyboards without one.
    auto* menuKey = new QAction(m_jobView);
    menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_jobView->addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [this] {
        const QRect current = m_jobView->visualRect(m_jobView->currentIndex());
        showRowMenu(current.isValid() ? current.center() : QPoint(0, 0));
    });
    // A double click, or Enter on the current row.
    connect(m_jobView, &QTreeView::activated, this, &MainWindow::openRowFile);
}

void MainWindow::showRowMenu(const QPoint& position)
{
    QList<int> rows;
    for (const QModelIndex& selected : m_jobView->selectionModel()->selectedRows())
        rows.append(selected.row());
    std::sort(rows.begin(), rows.end());
    m_rowMenu->prepare(rows, m_state->canStartRun() || m_state->canStop(), m_state->canEditList());
    m_rowMenu->popup(m_jobView->viewport()->mapToGlobal(position));
}

void MainWindow::openRowFile(const QModelIndex& index)
{
    if (index.isValid())
        JobRowMenu::openFileOfRow(*m_jobs, index.row());
}
