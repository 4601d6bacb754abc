// The job list commands of the main window: "Paste URL" (with Ctrl+V and drops on the list),
// "Remove" (with Delete) and "Clear".

#include "core/joblist/addressforms.h"
#include "core/joblist/joblistmodel.h"
#include "core/joblist/pastedaddress.h"
#include "core/joblist/titlefetchqueue.h"
#include "core/language/textlookup.h"
#include "ui/mainwindow/addressdroptarget.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/messagebox.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

namespace {

// The refused pieces a warning names: enough to find them, never a box taller than the screen.
constexpr int namedPiecesAtMost = 10;
constexpr int pieceLengthAtMost = 100;

QString listOfPieces(const QStringList& pieces)
{
    QStringList lines;
    for (const QString& piece : pieces.first(std::min<qsizetype>(pieces.size(), namedPiecesAtMost)))
        lines.append(piece.size() > pieceLengthAtMost ? piece.left(pieceLengthAtMost) + u'\u2026' : piece);
    if (pieces.size() > namedPiecesAtMost)
        lines.append(QStringLiteral("\u2026"));
    return lines.join(u'\n');
}

} // namespace

void MainWindow::setPageFetchLimits(const HttpGetLimits& limits)
{
    m_pageFetchLimits = limits;
    m_titleFetches->setLimits(limits);
}

void MainWindow::addListShortcuts()
{
    m_titleFetches->setLimits(m_pageFetchLimits);
    connect(m_titleFetches, &TitleFetchQueue::titleFetched, this,
        [this](const QString& address, const std::optional<QString>& title) {
            guarded([&] { addFetchedJob(address, title); })();
        });
    connect(m_titleFetches, &TitleFetchQueue::allDone, this, guarded([this] { finishAdding(); }));

    auto* paste = new QAction(m_jobView);
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_jobView->addAction(paste);
    connect(paste, &QAction::triggered, this, guarded([this] { pasteAddress(); }));
    auto* remove = new QAction(m_jobView);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_jobView->addAction(remove);
    connect(remove, &QAction::triggered, this, guarded([this] {
        if (m_removeButton->isEnabled())
            removeSelectedJobs();
    }));

    auto* drops = new AddressDropTarget(m_jobView->viewport(), [this] { return m_pasteButton->isEnabled(); });
    connect(drops, &AddressDropTarget::textDropped, this,
        [this](const QString& text) { guarded([&] { addAddresses(text); })(); });
}

void MainWindow::pasteAddress()
{
    addAddresses(QGuiApplication::clipboard()->text());
}

void MainWindow::addAddresses(const QString& text)
{
    // Like the button: not during a run, and not while the addresses added last are fetched.
    if (!m_pasteButton->isEnabled())
        return;
    QStringList pieces = splitAddressList(text);
    m_adding = { pieces.size() > 1, {}, 0 };
    if (pieces.isEmpty())
        pieces.append(QString()); // nothing at all is refused like any other text
    QStringList fresh;
    for (const QString& piece : pieces) {
        const QString address = canonicalVideoAddress(normalizePastedAddress(piece));
        if (!isVideoServiceAddress(address)) {
            m_adding.refused.append(piece);
            continue;
        }
        // An address already listed (or twice in the text) is passed over silently.
        if (!m_jobs->containsUrl(address) && !fresh.contains(address, Qt::CaseInsensitive))
            fresh.append(address);
    }
    // The pages arrive later; the window stays usable meanwhile, only adding waits for them.
    m_pasteButton->setEnabled(false);
    m_titleFetches->enqueue(fresh);
}

void MainWindow::addFetchedJob(const QString& address, const std::optional<QString>& title)
{
    if (!title) {
        ++m_adding.unreachable;
        return;
    }
    if (!m_jobs->containsUrl(address))
        m_jobs->appendJob(address, *title, m_services.texts.text(QStringLiteral("sMex1"), QStringLiteral("Ready...")));
}

void MainWindow::finishAdding()
{
    // A batch run started while the pages were on their way keeps the list commands disabled;
    // it enables them again when it ends.
    m_pasteButton->setEnabled(m_clearButton->isEnabled());
    const AddingOutcome outcome = std::exchange(m_adding, {});
    // One warning for all refused pieces; a single pasted text is refused as it always was.
    if (!outcome.refused.isEmpty()) {
        showListWarning(QStringLiteral("sMex11"), QStringLiteral("The URL format is not valid."),
            outcome.several ? listOfPieces(outcome.refused) : QString());
    }
    if (outcome.unreachable > 0)
        showListWarning(QStringLiteral("sMex12"), QStringLiteral("Cannot connect to Internet."));
}

void MainWindow::showListWarning(const QString& key, const QString& defaultText, const QString& details)
{
    QString text = m_services.texts.text(key, defaultText);
    if (!details.isEmpty())
        text += QStringLiteral("\n\n") + details;
    showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"), text);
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
