/*
 * Builds the main window's job list view and its Paste, Remove and Clear buttons, and wires every
 * way into their commands: buttons, list shortcuts, drops, the row menu and activation. Addresses
 * from the clipboard or a drop go through addAddresses into the AddressIntake, whose rowReady,
 * rowsReady and finished signals append rows and end the adding state. A playlist or channel read
 * by the ListIntake reports progress, asks its questions in a message box and is cancelled by
 * Escape. MainWindowState is shared: its changed signal sets the buttons, and each command checks
 * it again because keys and drops bypass the buttons.
 */
#include "ui/mainwindow/joblistpanel.h"

#include "core/joblist/addressintake.h"
#include "core/joblist/listintake.h"
#include "core/language/controlnames.h"
#include "core/language/textlookup.h"
#include "core/services/appservices.h"
#include "ui/mainwindow/addressdroptarget.h"
#include "ui/mainwindow/jobprogressdelegate.h"
#include "ui/mainwindow/jobrowmenu.h"
#include "ui/mainwindow/mainwindowstate.h"
#include "ui/mainwindow/namedcontrol.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/messagebox.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTreeView>

#include <algorithm>

namespace Names = MainWindowNames;

namespace {

// Formats a count with the current locale's digit grouping, e.g. 1234 as "1,234" in an English
// locale.
QString count(int number)
{
    return QLocale().toString(number);
}

} // namespace

JobListPanel::JobListPanel(AppServices& services, const MainWindowParts& parts, MainWindowState& state, QWidget* window)
    : QObject(window)
    , m_services(services)
    , m_jobs(parts.jobs)
    , m_intake(parts.intake)
    , m_lists(parts.lists)
    , m_state(state)
{
    m_pasteButton = makeRowButton(Names::pasteButton, QStringLiteral("Paste URL"), window);
    m_removeButton = makeRowButton(Names::removeButton, QStringLiteral("Remove"), window);
    m_clearButton = makeRowButton(Names::clearButton, QStringLiteral("Clear"), window);
    // The view must exist before the connect steps, which attach shortcuts, drops and the menu to
    // m_view.
    buildView(window);
    connectCommands();
    connectRowCommands(window);
    connectListReading(window);
    // Called once directly as well, so the buttons start with the state's current permissions
    // rather than enabled.
    connect(&m_state, &MainWindowState::changed, this, &JobListPanel::showState);
    showState();
}

void JobListPanel::placeButtons(QBoxLayout& row) const
{
    row.addWidget(m_pasteButton);
    row.addWidget(m_removeButton);
    row.addWidget(m_clearButton);
}

// The list comes first, then the buttons left to right as placeButtons lays them out.
QList<QWidget*> JobListPanel::keyboardOrder() const
{
    return { m_view, m_pasteButton, m_removeButton, m_clearButton };
}

void JobListPanel::buildView(QWidget* window)
{
    m_view = named(new QTreeView(window), Names::jobView);
    // The view shows the shared model from the window's parts; the panel only holds a reference to
    // it.
    m_view->setModel(&m_jobs);
    // Only the Status column gets the progress bar delegate, which is parented to the view.
    m_view->setItemDelegateForColumn(JobListModel::StatusColumn, new JobProgressDelegate(m_view));
    // The model is flat, so there is no root decoration and nothing to expand: the rows read as a
    // plain table.
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are read-only, so Enter and a double click raise activated, which opens the row's
    // file.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(false);
    // A style sheet that sets the items' borders hands their selected look to the sheet too:
    // without a rule of its own, a selected row's text would be drawn white on a pale ground.
    m_view->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight);"
                                         " border-bottom: 1px solid palette(midlight); }"
                                         " QTreeView::item:selected { color: palette(highlighted-text);"
                                         " background: palette(highlight); }"));
    QHeaderView* header = m_view->header();
    // Headers take no clicks or drags, so the columns stay in the model's order.
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    // Starting widths in pixels for the address, title and status columns.
    header->resizeSection(JobListModel::UrlColumn, 243);
    header->resizeSection(JobListModel::TitleColumn, 250);
    header->resizeSection(JobListModel::StatusColumn, 200);
}

void JobListPanel::showState()
{
    // Paste follows canAddAddresses, while Remove and Clear share canEditList.
    m_pasteButton->setEnabled(m_state.canAddAddresses());
    m_removeButton->setEnabled(m_state.canEditList());
    m_clearButton->setEnabled(m_state.canEditList());
}

void JobListPanel::connectCommands()
{
    connect(m_pasteButton, &QPushButton::clicked, this, guarded([this] { pasteAddress(); }));
    connect(m_removeButton, &QPushButton::clicked, this, guarded([this] { removeSelectedJobs(); }));
    connect(m_clearButton, &QPushButton::clicked, this, guarded([this] { clearJobs(); }));
    connect(&m_intake, &AddressIntake::rowReady, this,
        [this](const QString& address, const QString& title) { guarded([&] { m_jobs.appendJob(address, title); })(); });
    connect(&m_intake, &AddressIntake::rowsReady, this,
        [this](QVector<JobListModel::Job> jobs) { guarded([&] { m_jobs.appendJobs(std::move(jobs)); })(); });
    connect(&m_intake, &AddressIntake::finished, this,
        [this](const QStringList& warnings) { guarded([&] { finishAdding(warnings); })(); });

    // Each list shortcut is an action on the view with WidgetWithChildrenShortcut, so Ctrl+V and
    // Delete act only while focus is in the list and leave those keys to the other controls.
    const auto addListKey = [this](const QKeySequence& key, void (JobListPanel::*command)()) {
        auto* action = new QAction(m_view);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_view->addAction(action);
        // The member pointer lets one helper bind either command.
        connect(action, &QAction::triggered, this, guarded([this, command] { (this->*command)(); }));
    };
    addListKey(QKeySequence::Paste, &JobListPanel::pasteAddress);
    addListKey(QKeySequence::Delete, &JobListPanel::removeSelectedJobs);

    // Drops land on the viewport, the part of the view that gets the mouse events; the filter is
    // parented there and asks canAddAddresses at every drag enter and move.
    auto* drops = new AddressDropTarget(m_view->viewport(), [this] { return m_state.canAddAddresses(); });
    connect(drops, &AddressDropTarget::textDropped, this,
        [this](const QString& text) { guarded([&] { addAddresses(text); })(); });
}

void JobListPanel::pasteAddress()
{
    // Only the clipboard's plain text is used; an empty clipboard passes an empty text on.
    addAddresses(QGuiApplication::clipboard()->text());
}

void JobListPanel::addAddresses(const QString& text)
{
    // Not during a run, and not while the addresses added last are fetched.
    if (!m_state.canAddAddresses())
        return;
    // Before the text goes in: when nothing is to be fetched, the intake finishes at once.
    m_state.startAdding();
    m_intake.take(text);
}

void JobListPanel::finishAdding(const QStringList& warnings)
{
    // The adding state ends before any warning box appears.
    m_state.finishAdding();
    // Each warning gets its own box, in the order the intake gave them.
    for (const QString& warning : warnings)
        showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"), warning);
}

void JobListPanel::removeSelectedJobs()
{
    if (!m_state.canEditList())
        return;
    // The rows go to the model in the selection model's order; unlike showRowMenu, this path does
    // not sort them.
    QVector<int> rows;
    for (const QModelIndex& selected : m_view->selectionModel()->selectedRows())
        rows.append(selected.row());
    m_jobs.removeJobs(rows);
}

void JobListPanel::clearJobs()
{
    if (!m_state.canEditList())
        return;
    // Updates are off while the model empties, so the view repaints once afterwards.
    m_view->setUpdatesEnabled(false);
    m_jobs.clear();
    m_view->setUpdatesEnabled(true);
}

void JobListPanel::connectRowCommands(QWidget* window)
{
    // The menu shares the model and the text lookup and is parented to the window; Retry is passed
    // on as the panel's own signal, and Remove goes through the same checked removeSelectedJobs as
    // the button.
    m_rowMenu = new JobRowMenu(m_jobs, m_services.texts, window);
    connect(m_rowMenu, &JobRowMenu::retryRequested, this, &JobListPanel::retryRequested);
    connect(m_rowMenu, &JobRowMenu::removeRequested, this, guarded([this] { removeSelectedJobs(); }));

    // With CustomContextMenu, right clicks and the menu key emit customContextMenuRequested with a
    // viewport position, which showRowMenu maps to the screen.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QTreeView::customContextMenuRequested, this, &JobListPanel::showRowMenu);
    // Shift+F10 is the menu key of keyboards without one.
    auto* menuKey = new QAction(m_view);
    menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_view->addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [this] {
        // The menu opens at the centre of the current row; with no current row the rectangle is
        // invalid and it opens at the viewport's top-left corner.
        const QRect current = m_view->visualRect(m_view->currentIndex());
        showRowMenu(current.isValid() ? current.center() : QPoint(0, 0));
    });
    // A double click, or Enter on the current row.
    connect(m_view, &QTreeView::activated, this, &JobListPanel::openRowFile);
}

void JobListPanel::showRowMenu(const QPoint& position)
{
    // Sorting makes the menu act on rows in list order whatever order they were picked in:
    // selecting row 5, then row 2, copies row 2's address first.
    QList<int> rows;
    for (const QModelIndex& selected : m_view->selectionModel()->selectedRows())
        rows.append(selected.row());
    std::sort(rows.begin(), rows.end());
    // Retry is allowed whenever a run can start or can be stopped; Remove needs canEditList.
    m_rowMenu->prepare(rows, m_state.canStartRun() || m_state.canStop(), m_state.canEditList());
    m_rowMenu->popup(m_view->viewport()->mapToGlobal(position));
}

void JobListPanel::openRowFile(const QModelIndex& index)
{
    // An invalid index is ignored; the static helper checks that the row is completed and has a
    // file.
    if (index.isValid())
        JobRowMenu::openFileOfRow(m_jobs, index.row());
}

void JobListPanel::connectListReading(QWidget* window)
{
    // reading can arrive many times for one list; showListReading enters the listing state only on
    // the first.
    connect(&m_lists, &ListIntake::reading, this, &JobListPanel::showListReading);
    connect(&m_lists, &ListIntake::readingEnded, this, &JobListPanel::endListReading);
    connect(&m_lists, &ListIntake::questionAsked, this,
        [this](const ListQuestion& question) { guarded([&] { askAboutList(question); })(); });
    // Escape is a window-wide shortcut, so it cancels list reading from any control in the main
    // window.
    auto* escape = new QAction(window);
    escape->setShortcut(QKeySequence::Cancel);
    escape->setShortcutContext(Qt::WindowShortcut);
    window->addAction(escape);
    connect(escape, &QAction::triggered, this, guarded([this] { m_lists.cancel(); }));
}

void JobListPanel::showListReading(ListKind kind, int videosSoFar)
{
    // The first progress report starts the listing state; later ones only update the text.
    if (!m_state.isListing())
        m_state.startListing();
    const TextLookup& texts = m_services.texts;
    QString text = kind == ListKind::Channel
        ? texts.text(QStringLiteral("sList2"), QStringLiteral("Reading channel..."))
        : texts.text(QStringLiteral("sList1"), QStringLiteral("Reading playlist..."));
    // A negative count means the number of videos is not known yet, so only the reading text is
    // shown; 1234 videos with the built-in texts gives "Reading playlist... 1,234 videos".
    if (videosSoFar >= 0)
        text += u' '
            + withPlaceholder(texts.text(QStringLiteral("sList3"), QStringLiteral("%S videos")), count(videosSoFar));
    // The panel only builds the text; the window shows it.
    Q_EMIT listReadingShown(text);
}

void JobListPanel::endListReading()
{
    m_state.finishListing();
    Q_EMIT listReadingEnded();
}

void JobListPanel::askAboutList(const ListQuestion& question)
{
    const TextLookup& texts = m_services.texts;
    const QString videos = count(question.videos);
    QString text;
    QStringList buttons;
    // A WholeList question offers "Add all N" or "Only this video"; the other kind, about a
    // playlist or channel, offers "Add all" or "Cancel".
    if (question.kind == ListQuestion::Kind::WholeList) {
        text = texts.text(QStringLiteral("sList4"),
            QStringLiteral("This video is part of a playlist (%S videos). Add the whole playlist?"));
        buttons = { withPlaceholder(texts.text(QStringLiteral("sList5"), QStringLiteral("Add all %S")), videos),
            texts.text(QStringLiteral("sList6"), QStringLiteral("Only this video")) };
    } else {
        text = question.listKind == ListKind::Channel
            ? texts.text(QStringLiteral("sList8"), QStringLiteral("This channel has %S videos. Add them all?"))
            : texts.text(QStringLiteral("sList7"), QStringLiteral("This playlist has %S videos. Add them all?"));
        // Only the first button, index 0, tells the list intake to add all; any other choice,
        // including the default 1 from Escape, declines.
        buttons = { texts.text(QStringLiteral("sList9"), QStringLiteral("Add all")),
            texts.text(QStringLiteral("sList10"), QStringLiteral("Cancel")) };
    }
    // The second button is the cautious one: Escape and the close box choose it.
    askQuestion(QStringLiteral("Quaverly"), withPlaceholder(text, videos), buttons, 1, this,
        [this](int choice) { m_lists.answer(choice == 0); });
}
