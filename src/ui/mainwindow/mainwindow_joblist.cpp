// The job list commands of the main window: "Paste URL", "Remove" and "Clear".

#include "ui/widgets/handlerguard.h"
#include "core/joblist/joblistmodel.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "core/joblist/pastedaddress.h"
#include "core/joblist/videotitle.h"
#include "core/language/textlookup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>

void TForm1::btnAddFilesClick()
{
    btnAddFiles->setEnabled(false);
    auto enableAgain = qScopeGuard([this] { btnAddFiles->setEnabled(true); });

    const QString address = normalizePastedAddress(QGuiApplication::clipboard()->text());
    if (!isVideoServiceAddress(address)) {
        showListWarning(QStringLiteral("sMex11"), QStringLiteral("The URL format is not valid."));
        return;
    }
    if (m_jobs->containsUrl(address))
        return;

    // The page arrives later; the window stays usable meanwhile, only "Paste URL" waits for it.
    fetchVideoTitle(
        *m_network, address, this,
        [this, address](const QString& title) { guarded([&] { addFetchedJob(address, title); })(); },
        pageFetchLimits);
    enableAgain.dismiss();
}

void TForm1::addFetchedJob(const QString& address, const QString& title)
{
    // A batch run started while the page was on its way keeps the list commands disabled; it
    // enables them again when it ends.
    btnAddFiles->setEnabled(btnClearAll->isEnabled());
    if (title == noConnectionTitle()) {
        showListWarning(QStringLiteral("sMex12"), QStringLiteral("Cannot connect to Internet."));
        return;
    }
    m_jobs->appendJob(address, title, m_services.texts.text(QStringLiteral("sMex1"), QStringLiteral("Ready...")));
}

void TForm1::showListWarning(const QString& key, const QString& defaultText)
{
    showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"), m_services.texts.text(key, defaultText));
}

void TForm1::btnRemoveClick()
{
    QVector<int> rows;
    for (const QModelIndex& selected : Lv->selectionModel()->selectedRows())
        rows.append(selected.row());
    m_jobs->removeJobs(rows);
}

void TForm1::btnClearAllClick()
{
    Lv->setUpdatesEnabled(false);
    m_jobs->clear();
    Lv->setUpdatesEnabled(true);
}
