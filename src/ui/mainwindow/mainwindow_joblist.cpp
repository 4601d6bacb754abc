// The job list commands of the main window: "Paste URL", "Remove" and "Clear".

#include "core/joblist/joblistmodel.h"
#include "core/joblist/pastedaddress.h"
#include "core/joblist/videotitle.h"
#include "core/language/textlookup.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/messagebox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>

void MainWindow::pasteAddress()
{
    m_pasteButton->setEnabled(false);
    auto enableAgain = qScopeGuard([this] { m_pasteButton->setEnabled(true); });

    const QString address = normalizePastedAddress(QGuiApplication::clipboard()->text());
    if (!isVideoServiceAddress(address)) {
        showListWarning(QStringLiteral("sMex11"), QStringLiteral("The URL format is not valid."));
        return;
    }
    if (m_jobs->containsUrl(address))
        return;

    // The page arrives later; the window stays usable meanwhile, only "Paste URL" waits for it.
    fetchVideoTitle(
        m_services.network, address, this,
        [this, address](const std::optional<QString>& title) { guarded([&] { addFetchedJob(address, title); })(); },
        m_pageFetchLimits);
    enableAgain.dismiss();
}

void MainWindow::addFetchedJob(const QString& address, const std::optional<QString>& title)
{
    // A batch run started while the page was on its way keeps the list commands disabled; it
    // enables them again when it ends.
    m_pasteButton->setEnabled(m_clearButton->isEnabled());
    if (!title) {
        showListWarning(QStringLiteral("sMex12"), QStringLiteral("Cannot connect to Internet."));
        return;
    }
    m_jobs->appendJob(address, *title, m_services.texts.text(QStringLiteral("sMex1"), QStringLiteral("Ready...")));
}

void MainWindow::showListWarning(const QString& key, const QString& defaultText)
{
    showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"), m_services.texts.text(key, defaultText));
}

void MainWindow::removeSelectedJobs()
{
    QVector<int> rows;
    for (const QModelIndex& selected : m_jobView->selectionModel()->selectedRows())
        rows.append(selected.row());
    m_jobs->removeJobs(rows);
}

void MainWindow::clearJobs()
{
    m_jobView->setUpdatesEnabled(false);
    m_jobs->clear();
    m_jobView->setUpdatesEnabled(true);
}
