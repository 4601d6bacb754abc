/*
 * Builds the row menu's entries once with object names only, and sets their texts and enabled
 * states each time prepare is called with the selected rows. prepare stores those rows, and every
 * entry later acts on that stored list. Opening files, folders and pages goes to the desktop
 * shell, and copying goes to the clipboard. Retry and Remove are emitted as signals for the window
 * to carry out.
 */
#include "ui/mainwindow/jobrowmenu.h"

#include "core/joblist/joblistmodel.h"
#include "core/language/textlookup.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/shell.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace {

using Kind = RowStage::Kind;

bool isOfKind(const JobListModel& jobs, int row, std::initializer_list<Kind> kinds)
{
    // Checks a row's stage against a short list of kinds, e.g. Failed or Stopped for Retry.
    const Kind kind = jobs.job(row).stage.kind;
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Only web pages go to the browser: a row's address was checked when it was added, and stays a
// page address whatever it holds.
bool isWebPage(const QString& address)
{
    const QUrl url(address);
    // An address that parses but has another scheme, such as file or ftp, is skipped rather than
    // opened.
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

} // namespace

JobRowMenu::JobRowMenu(const JobListModel& jobs, const TextLookup& texts, QWidget* parent)
    : QMenu(parent)
    , m_jobs(jobs)
    , m_texts(texts)
    , m_openFile(addEntry(QStringLiteral("actOpenFile")))
    , m_showInFolder(addEntry(QStringLiteral("actShowInFolder")))
    , m_retry(addEntry(QStringLiteral("actRetry")))
    , m_copyAddress(addEntry(QStringLiteral("actCopyPageAddress")))
    , m_openPage(addEntry(QStringLiteral("actOpenPage")))
    , m_remove(addEntry(QStringLiteral("actRemoveRows")))
{
    setObjectName(QStringLiteral("JobRowMenu"));
    // The separators make four groups: the file entries, Retry, the page entries and Remove.
    insertSeparator(m_retry);
    insertSeparator(m_copyAddress);
    insertSeparator(m_remove);
    connect(m_openFile, &QAction::triggered, this, guarded([this] { openFiles(); }));
    connect(m_showInFolder, &QAction::triggered, this, guarded([this] { showFolders(); }));
    // Retry and Remove only emit signals; changing the list is left to the window.
    connect(m_retry, &QAction::triggered, this, &JobRowMenu::requestRetry);
    connect(m_copyAddress, &QAction::triggered, this, guarded([this] { copyAddresses(); }));
    connect(m_openPage, &QAction::triggered, this, guarded([this] { openPages(); }));
    connect(m_remove, &QAction::triggered, this, &JobRowMenu::removeRequested);
}

QAction* JobRowMenu::addEntry(const QString& objectName)
{
    QAction* action = addAction(QString());
    action->setObjectName(objectName);
    return action;
}

void JobRowMenu::prepare(const QList<int>& rows, bool canRetry, bool canRemove)
{
    m_rows = rows;
    m_openFile->setText(m_texts.text(QStringLiteral("sRowMenu1"), QStringLiteral("Open file")));
    m_showInFolder->setText(m_texts.text(QStringLiteral("sRowMenu2"), QStringLiteral("Show in folder")));
    m_retry->setText(m_texts.text(QStringLiteral("sRowMenu3"), QStringLiteral("Retry")));
    m_copyAddress->setText(m_texts.text(QStringLiteral("sRowMenu4"), QStringLiteral("Copy page address")));
    m_openPage->setText(m_texts.text(QStringLiteral("sRowMenu5"), QStringLiteral("Open page in browser")));
    m_remove->setText(m_texts.text(QStringLiteral("sRowMenu6"), QStringLiteral("Remove")));

    // For a selection of one completed row and one failed row with both flags true, every entry is
    // enabled; with canRetry false, only Retry is off.
    const bool anyCompleted = !completedRows().isEmpty();
    const bool anyRetryable = std::any_of(
        rows.cbegin(), rows.cend(), [this](int row) { return isOfKind(m_jobs, row, { Kind::Failed, Kind::Stopped }); });
    m_openFile->setEnabled(anyCompleted);
    m_showInFolder->setEnabled(anyCompleted);
    m_retry->setEnabled(canRetry && anyRetryable);
    // Copy and Open page need only a selection, though Open page later skips addresses that are
    // not web pages.
    m_copyAddress->setEnabled(!rows.isEmpty());
    m_openPage->setEnabled(!rows.isEmpty());
    m_remove->setEnabled(canRemove && !rows.isEmpty());
}

void JobRowMenu::openFileOfRow(const JobListModel& jobs, int row)
{
    const JobListModel::Job& job = jobs.job(row);
    // A completed row without a file name opens nothing.
    if (job.stage.kind == Kind::Completed && !job.stage.file.isEmpty())
        openFileInShell(job.stage.file);
}

QList<int> JobRowMenu::completedRows() const
{
    QList<int> rows;
    std::copy_if(m_rows.cbegin(), m_rows.cend(), std::back_inserter(rows),
        [this](int row) { return isOfKind(m_jobs, row, { Kind::Completed }); });
    return rows;
}

void JobRowMenu::openFiles() const
{
    for (const int row : completedRows())
        openFileOfRow(m_jobs, row);
}

// Each folder once, however many of its files are selected.
void JobRowMenu::showFolders() const
{
    // shown holds the folders already opened in this call, so two files in one folder open it
    // once.
    QSet<QString> shown;
    for (const int row : completedRows()) {
        const QString folder = QFileInfo(m_jobs.job(row).stage.file).absolutePath();
        if (!shown.contains(folder))
            openFolderInShell(folder);
        shown.insert(folder);
    }
}

void JobRowMenu::copyAddresses() const
{
    QStringList addresses;
    for (const int row : m_rows)
        addresses.append(m_jobs.job(row).url);
    // Addresses are joined one a line in the sorted order prepare received.
    QGuiApplication::clipboard()->setText(addresses.join(u'\n'));
}

void JobRowMenu::openPages() const
{
    for (const int row : m_rows) {
        if (isWebPage(m_jobs.job(row).url))
            openWithShell(m_jobs.job(row).url);
    }
}

void JobRowMenu::requestRetry()
{
    QList<quint64> jobIds;
    for (const int row : m_rows) {
        // Completed and working rows are left out: rows 1 (Failed) and 2 (Completed) emit only row
        // 1's id.
        if (isOfKind(m_jobs, row, { Kind::Failed, Kind::Stopped }))
            jobIds.append(m_jobs.job(row).id);
    }
    Q_EMIT retryRequested(jobIds);
}
