// The job list commands of the main window: "Paste URL" (with Ctrl+V and drops on the list),
// "Remove" (with Delete) and "Clear". Taking addresses in is the AddressIntake's; the window
// hands it the text, appends the rows it gives and shows its warnings.

#include "core/joblist/addressintake.h"
#include "core/joblist/joblistmodel.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/mainwindowstate.h"
#include "ui/widgets/messagebox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTreeView>

void MainWindow::setPageFetchLimits(const HttpGetLimits& limits)
{
    m_intake->setPageFetchLimits(limits);
}

void MainWindow::pasteAddress()
{
    addAddresses(QGuiApplication::clipboard()->text());
}

void MainWindow::addAddresses(const QString& text)
{
    // Not during a run, and not while the addresses added last are fetched.
    if (!m_state->canAddAddresses())
        return;
    // Before the text goes in: when nothing is to be fetched, the intake finishes at once.
    m_state->startAdding();
    m_intake->take(text);
}

void MainWindow::addIntakeRow(const QString& address, const QString& title)
{
    m_jobs->appendJob(address, title);
}

void MainWindow::addIntakeRows(QVector<JobListModel::Job> jobs)
{
    m_jobs->appendJobs(std::move(jobs));
}

void MainWindow::finishAdding(const QStringList& warnings)
{
    m_state->finishAdding();
    for (const QString& warning : warnings)
        showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"), warning);
}

void MainWindow::removeSelectedJobs()
{
    if (!m_state->canEditList())
        return;
    QVector<int> rows;
    for (const QModelIndex& selected : m_jobView->selectionModel()->selectedRows())
        rows.append(selected.row());
    m_jobs->removeJobs(rows);
}

void MainWindow::clearJobs()
{
    if (!m_state->canEditList())
        return;
    m_jobView->setUpdatesEnabled(false);
    m_jobs->clear();
    m_jobView->setUpdatesEnabled(true);
}
