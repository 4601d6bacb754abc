/*
 * Builds the main window's widgets and wires every button, menu action, key, drop and intake
 * signal to the commands defined in the other mainwindow files. The constructor creates the state,
 * job model and both intakes, then the BatchRun, then the widgets, then the connections, and the
 * order matters: the job view needs the BatchRun, and the handlers that save settings are
 * connected only after settings are restored. Each command checks MainWindowState itself, and
 * showState() sets the buttons from that state each time it changes.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/joblist/addressintake.h"
#include "core/joblist/joblistmodel.h"
#include "core/joblist/listintake.h"
#include "core/language/controlnames.h"
#include "core/platform/desktopnotifier.h"
#include "core/platform/publisheraddresses.h"
#include "core/run/batchrun.h"
#include "core/settings/usersettings.h"
#include "ui/mainwindow/addressdroptarget.h"
#include "ui/mainwindow/jobprogressdelegate.h"
#include "ui/mainwindow/mainwindowstate.h"
#include "ui/mainwindow/runtimelabel.h"
#include "ui/widgets/builtinpicture.h"
#include "ui/widgets/dialogparts.h"
#include "ui/widgets/directionalpicture.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/windowalignedlabel.h"
#include "version.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace Names = MainWindowNames;

namespace {

// Fixed sizes in pixels. The client area never resizes. Banner (82) and bottom panel (128) have
// fixed heights, so the job list area, added with stretch 1, takes what is left of the 468 after
// the button row and separators.
constexpr int clientWidth = 736;
constexpr int clientHeight = 468;
constexpr int bannerHeight = 82;
constexpr int bottomPanelHeight = 128;

// Sets the object name and returns the same pointer with its own type, so creating, naming and
// storing a widget fit in one expression.
template <typename Widget> Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

// Members are initialized in declaration order, so m_jobs exists before AddressIntake is given
// *m_jobs. m_batchRun stays null until setUpConversion().
MainWindow::MainWindow(AppServices& services)
    : m_services(services)
    , m_state(new MainWindowState(this))
    , m_jobs(new JobListModel(services.texts, this))
    , m_intake(new AddressIntake(services.network, *m_jobs, services.texts, this))
    , m_lists(new ListIntake(services.paths, this))
{
    // The address intake gets the list intake only once both exist.
    m_intake->setListIntake(m_lists);
    setObjectName(Names::window);
    // The version macros fill the two placeholders; for example, major 2 and minor 5 give
    // "Quaverly v2.5".
    setWindowTitle(QStringLiteral("Quaverly v%1.%2").arg(QUAVERLY_VERSION_MAJOR).arg(QUAVERLY_VERSION_MINOR));
    setWindowIcon(programIcon());
    // The flags leave out a maximize button, and the fixed-size hint matches the fixed layout set
    // below.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // Must run before buildJobView(), which passes *m_batchRun to RunTimeLabel; if it ran later,
    // that would dereference a null unique_ptr. connectRunCommands() also connects to m_batchRun.
    setUpConversion();
    buildMenu();
    auto* client = new QWidget(this);
    client->setFixedSize(clientWidth, clientHeight);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBanner());
    layout->addWidget(makeSeparatorLine(client, Names::bannerSeparator));
    layout->addWidget(buildButtonRow());
    // The only stretched item, so any spare height goes to the job list.
    layout->addWidget(buildJobView(client), 1);
    layout->addWidget(makeSeparatorLine(client, Names::panelSeparator));
    layout->addWidget(buildBottomPanel());
    setCentralWidget(client);
    // The main window's own layout then takes its size from the fixed client plus the menu bar, so
    // the user cannot resize the window.
    QMainWindow::layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Needs every widget built, since it chains them by pointer.
    applyKeyboardOrder();
    // Runs before connectOutputCommands(), so any value it puts into the folder edit or format
    // list does not reach the handlers that write those values back to the user settings.
    guarded([this] { restoreSettings(); })();
    connectListCommands();
    connectRowCommands();
    connectListReading();
    connectRunCommands();
    connectOutputCommands();
    connect(m_state, &MainWindowState::changed, this, &MainWindow::showState);
    // changed only fires on later changes, so this call sets the buttons' starting enabled state.
    showState();
}

MainWindow::~MainWindow() = default;

JobListModel& MainWindow::jobs() const
{
    return *m_jobs;
}

// The actions are stored so connectRunCommands() and connectOutputCommands() can wire them later.
void MainWindow::buildMenu()
{
    QMenu* mainMenu = named(menuBar()->addMenu(QStringLiteral("Menu")), Names::mainMenu);
    m_settingsAction = named(mainMenu->addAction(QStringLiteral("Settings")), Names::settingsAction);
    m_exitAction = named(mainMenu->addAction(QStringLiteral("Exit")), Names::exitAction);

    QMenu* helpMenu = named(menuBar()->addMenu(QStringLiteral("Help")), Names::helpMenu);
    m_checkForUpdatesAction
        = named(helpMenu->addAction(QStringLiteral("Check for updates")), Names::checkForUpdatesAction);
    m_updateToolsAction = named(helpMenu->addAction(QStringLiteral("Update YouTube tools")), Names::updateToolsAction);
    named(helpMenu->addSeparator(), Names::helpSeparator);
    m_socialPageAction = named(helpMenu->addAction(QStringLiteral("Follow us on Facebook")), Names::socialPageAction);
    m_websiteAction = named(helpMenu->addAction(QStringLiteral("Visit our website")), Names::websiteAction);
}

QWidget* MainWindow::buildBanner()
{
    // The banner spans the full client width, so its overlay margins are measured from the
    // window's edges.
    auto* banner = named(new DirectionalPicture(builtInPicture(QStringLiteral("banner")),
                             builtInPicture(QStringLiteral("banner-rtl")), this),
        Names::banner);
    banner->setFixedSize(clientWidth, bannerHeight);

    auto* subtitle = named(new QLabel(QStringLiteral("Convert YouTube videos to MP3 files"), banner), Names::subtitle);
    QFont subtitleFont = subtitle->font();
    subtitleFont.setBold(true);
    subtitle->setFont(subtitleFont);
    subtitle->setStyleSheet(QStringLiteral("color: rgb(181, 181, 181);"));

    m_websiteLink
        = named(new LinkLabel(PublisherAddresses::websiteHostName(), QColor(70, 109, 213), banner), Names::websiteLink);
    m_websiteLink->setToolTip(QStringLiteral("Visit our website"));

    m_socialBadge = named(new QToolButton(banner), Names::socialBadge);
    m_socialBadge->setAutoRaise(true);
    m_socialBadge->setCursor(Qt::PointingHandCursor);
    m_socialBadge->setToolTip(QStringLiteral("Follow us on Facebook"));
    m_socialBadge->setIcon(QIcon(builtInPicture(QStringLiteral("social-badge"))));
    // Sized to the badge picture, 61 by 24 pixels. The style sheet removes the button frame so
    // only the picture shows.
    m_socialBadge->setIconSize(QSize(61, 24));
    m_socialBadge->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));

    auto* overlay = new QHBoxLayout(banner);
    // Margins stay where they are in a right-to-left window, items change sides: the room for the
    // program's mark is an item, so the subtitle keeps clear of the mark on either side.
    overlay->setContentsMargins(14, 0, 14, 10);
    overlay->addSpacing(104);
    overlay->addWidget(subtitle, 0, Qt::AlignBottom | Qt::AlignLeft);
    // Pushes the links column to the far side of the banner, away from the subtitle.
    overlay->addStretch(1);
    auto* links = new QVBoxLayout;
    links->setSpacing(4);
    // With this stretch on top, the link and badge sit at the bottom of the banner, above the 10
    // px bottom margin.
    links->addStretch(1);
    links->addWidget(m_websiteLink, 0, Qt::AlignRight);
    links->addWidget(m_socialBadge, 0, Qt::AlignRight);
    overlay->addLayout(links);
    return banner;
}

QWidget* MainWindow::buildButtonRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    // Buttons appear in the order they are made. The stretch added between Clear and Convert
    // splits the list buttons from the run buttons.
    auto makeButton = [row, layout](const QString& name, const QString& text) {
        auto* button = named(new QPushButton(text, row), name);
        button->setMinimumWidth(96);
        layout->addWidget(button);
        return button;
    };
    m_pasteButton = makeButton(Names::pasteButton, QStringLiteral("Paste URL"));
    m_removeButton = makeButton(Names::removeButton, QStringLiteral("Remove"));
    m_clearButton = makeButton(Names::clearButton, QStringLiteral("Clear"));
    layout->addStretch(1);
    m_convertButton = makeButton(Names::convertButton, QStringLiteral("Convert"));
    QFont bold = m_convertButton->font();
    bold.setBold(true);
    m_convertButton->setFont(bold);
    m_convertButton->setDefault(false);
    m_stopButton = makeButton(Names::stopButton, QStringLiteral("Stop"));
    return row;
}

QWidget* MainWindow::buildJobView(QWidget* parent)
{
    auto* area = new QWidget(parent);
    m_jobView = named(new QTreeView(area), Names::jobView);
    // The view shows the job model directly. The status column is drawn by JobProgressDelegate,
    // and the view owns that delegate.
    m_jobView->setModel(m_jobs);
    m_jobView->setItemDelegateForColumn(JobListModel::StatusColumn, new JobProgressDelegate(m_jobView));
    m_jobView->setRootIsDecorated(false);
    m_jobView->setItemsExpandable(false);
    m_jobView->setUniformRowHeights(true);
    m_jobView->setAllColumnsShowFocus(true);
    // Whole rows are selected, and extended selection lets removeSelectedJobs() remove several
    // rows at once.
    m_jobView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_jobView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows change only through the model's commands, never by editing in place.
    m_jobView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_jobView->setAlternatingRowColors(false);
    // A style sheet that sets the items' borders hands their selected look to the sheet too:
    // without a rule of its own, a selected row's text would be drawn white on a pale ground.
    m_jobView->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight);"
                                            " border-bottom: 1px solid palette(midlight); }"
                                            " QTreeView::item:selected { color: palette(highlighted-text);"
                                            " background: palette(highlight); }"));
    QHeaderView* header = m_jobView->header();
    // The columns cannot be clicked or moved, so their order is always the model's.
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    // 243 + 250 + 200 = 693 px of the 720 px inside the area's 8 px side margins.
    header->resizeSection(JobListModel::UrlColumn, 243);
    header->resizeSection(JobListModel::TitleColumn, 250);
    header->resizeSection(JobListModel::StatusColumn, 200);

    m_progressBar = named(new QProgressBar(area), Names::progressBar);
    // Range 0 to 100 with value 0 is the empty bar. endListReading() and showToolsProgress()
    // restore the same state.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    // The text stays hidden until showRunNotice() or showListReading() gives the bar something to
    // write.
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(16);

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(8, 0, 8, 6);
    layout->addWidget(m_jobView);
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(m_progressBar, 1);
    // RunTimeLabel takes references to the BatchRun and the job model, which is why the BatchRun
    // must already exist here.
    barRow->addWidget(new RunTimeLabel(*m_batchRun, *m_jobs, m_services.texts, area));
    layout->addLayout(barRow);
    return area;
}

QWidget* MainWindow::buildBottomPanel()
{
    auto* panel = named(new QWidget(this), Names::bottomPanel);
    // The fixed height, together with the client's fixed height, keeps the job list's share
    // constant.
    panel->setFixedHeight(bottomPanelHeight);
    auto* grid = new QVBoxLayout(panel);
    grid->setContentsMargins(8, 6, 8, 10);
    grid->setSpacing(4);

    auto* folderLabel = named(new QLabel(QStringLiteral("Select output folder:"), panel), Names::outputFolderLabel);
    m_outputFolderEdit = named(new QLineEdit(panel), Names::outputFolderEdit);
    m_chooseFolderButton = named(new QPushButton(QStringLiteral("..."), panel), Names::chooseFolderButton);
    m_chooseFolderButton->setFixedWidth(36);
    m_openFolderButton = named(new QPushButton(QStringLiteral("Open"), panel), Names::openFolderButton);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_outputFolderEdit, 1);
    folderRow->addWidget(m_chooseFolderButton);
    folderRow->addWidget(m_openFolderButton);

    auto* formatLabel = named(new QLabel(QStringLiteral("Select audio codec:"), panel), Names::formatLabel);
    alignWithWindowDirection(formatLabel);
    m_formatList = named(new QComboBox(panel), Names::formatList);
    // The format index is what gets saved (see the currentIndexChanged handler), so a stored index
    // refers to a position in this list. Reordering these items would change which format a saved
    // index selects.
    m_formatList->addItems({ QStringLiteral("MP3"), QStringLiteral("MP2"), QStringLiteral("WAV"), QStringLiteral("WMA"),
        QStringLiteral("OGG"), QStringLiteral("FLAC"), QStringLiteral("AC3"), QStringLiteral("AAC") });
    m_formatList->setCurrentIndex(0);
    m_formatList->setMinimumWidth(120);
    m_encoderOptionsButton
        = named(new QPushButton(QStringLiteral("Encoder options..."), panel), Names::encoderOptionsButton);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(m_formatList);
    formatRow->addWidget(m_encoderOptionsButton);
    formatRow->addStretch(1);

    grid->addWidget(folderLabel);
    grid->addLayout(folderRow);
    grid->addSpacing(4);
    grid->addWidget(formatLabel);
    grid->addLayout(formatRow);
    grid->addStretch(1);
    return panel;
}

// The Tab order follows this list, not the screen. Encoder options comes before the format list
// even though it sits to the list's right.
void MainWindow::applyKeyboardOrder()
{
    // The progress bar takes no keyboard focus, so it has no place in the order.
    const QList<QWidget*> order { m_jobView, m_pasteButton, m_removeButton, m_clearButton, m_outputFolderEdit,
        m_chooseFolderButton, m_openFolderButton, m_encoderOptionsButton, m_formatList, m_convertButton, m_stopButton };
    // Starts at 1 so each widget is chained to the one before it. The 11 widgets give 10
    // setTabOrder calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// Remove and Clear share one condition, canEditList().
void MainWindow::showState()
{
    m_pasteButton->setEnabled(m_state->canAddAddresses());
    m_removeButton->setEnabled(m_state->canEditList());
    m_clearButton->setEnabled(m_state->canEditList());
    m_convertButton->setEnabled(m_state->offersConvert());
    m_stopButton->setEnabled(m_state->canStop());
}

// The commands check the state themselves: the keys and drops reach them whatever the buttons show.
void MainWindow::connectListCommands()
{
    // Connecting with this as context drops the connection when the window is destroyed.
    connect(m_pasteButton, &QPushButton::clicked, this, guarded([this] { pasteAddress(); }));
    connect(m_removeButton, &QPushButton::clicked, this, guarded([this] { removeSelectedJobs(); }));
    connect(m_clearButton, &QPushButton::clicked, this, guarded([this] { clearJobs(); }));
    // The intake's arguments are captured by reference, which is enough because guarded's result
    // is called at once, inside the slot.
    connect(m_intake, &AddressIntake::rowReady, this,
        [this](const QString& address, const QString& title) { guarded([&] { addIntakeRow(address, title); })(); });
    connect(m_intake, &AddressIntake::rowsReady, this,
        [this](const QVector<JobListModel::Job>& jobs) { guarded([&] { addIntakeRows(jobs); })(); });
    connect(m_intake, &AddressIntake::finished, this,
        [this](const QStringList& warnings) { guarded([&] { finishAdding(warnings); })(); });

    // With this context, Ctrl+V and Delete act only while the job view or a child of it has focus.
    // Elsewhere, such as in the folder edit, those keys keep their normal meaning.
    const auto addListKey = [this](const QKeySequence& key, void (MainWindow::*command)()) {
        auto* action = new QAction(m_jobView);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_jobView->addAction(action);
        // Calls the given member function, so one helper serves both keys.
        connect(action, &QAction::triggered, this, guarded([this, command] { (this->*command)(); }));
    };
    addListKey(QKeySequence::Paste, &MainWindow::pasteAddress);
    addListKey(QKeySequence::Delete, &MainWindow::removeSelectedJobs);

    // The drop target asks canAddAddresses() to decide whether to accept a drop. addAddresses()
    // checks it again anyway.
    auto* drops = new AddressDropTarget(m_jobView->viewport(), [this] { return m_state->canAddAddresses(); });
    connect(drops, &AddressDropTarget::textDropped, this,
        [this](const QString& text) { guarded([&] { addAddresses(text); })(); });
}

void MainWindow::connectRunCommands()
{
    connect(m_convertButton, &QPushButton::clicked, this, guarded([this] { startConversion(); }));
    connect(m_stopButton, &QPushButton::clicked, this, guarded([this] { stopConversion(); }));
    connect(m_exitAction, &QAction::triggered, this, guarded([this] { exitProgram(); }));
    // The BatchRun's signals go straight to the window's handlers, without guarded.
    connect(m_batchRun.get(), &BatchRun::progressChanged, this, &MainWindow::showProgress);
    connect(m_batchRun.get(), &BatchRun::noticeChanged, this, &MainWindow::showRunNotice);
    connect(m_batchRun.get(), &BatchRun::finished, this, &MainWindow::finishRun);
    // The close command ends a run like Stop but leaves the buttons alone: the window is going.
    connect(this, &MainWindow::closeCommandReceived, m_batchRun.get(), &BatchRun::requestStop);
}

void MainWindow::connectOutputCommands()
{
    connect(m_chooseFolderButton, &QPushButton::clicked, this, guarded([this] { chooseOutputFolder(); }));
    connect(m_openFolderButton, &QPushButton::clicked, this, guarded([this] { openOutputFolder(); }));
    // A click on the desktop notice's action, which notifyRunEnded() offers, opens the output
    // folder.
    connect(&m_services.notifier, &DesktopNotifier::actionInvoked, this, guarded([this] { openOutputFolder(); }));
    // The folder is saved on every change of the text, keystroke by keystroke.
    connect(m_outputFolderEdit, &QLineEdit::textChanged, this,
        [this](const QString& folder) { m_services.userSettings.setOutputFolder(folder); });
    connect(m_formatList, &QComboBox::currentIndexChanged, this,
        [this](int index) { guarded([&] { m_services.userSettings.setFormatIndex(index); })(); });
    // The window opens no dialog itself. Encoder options, Settings and the tools update are
    // forwarded as its own signals for the program to handle.
    connect(m_encoderOptionsButton, &QPushButton::clicked, this, &MainWindow::encoderOptionsRequested);
    connect(m_settingsAction, &QAction::triggered, this, &MainWindow::settingsRequested);
    connect(m_websiteLink, &LinkLabel::clicked, this, guarded([this] { openWebsite(); }));
    connect(m_websiteAction, &QAction::triggered, this, guarded([this] { openWebsite(); }));
    connect(m_socialBadge, &QToolButton::clicked, this, guarded([this] { openSocialPage(); }));
    connect(m_socialPageAction, &QAction::triggered, this, guarded([this] { openSocialPage(); }));
    connect(m_checkForUpdatesAction, &QAction::triggered, this, guarded([this] { checkForUpdatesNow(); }));
    connect(m_updateToolsAction, &QAction::triggered, this, &MainWindow::toolsUpdateRequested);
}
