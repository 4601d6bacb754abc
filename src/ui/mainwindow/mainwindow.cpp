#include "ui/mainwindow/mainwindow.h"

#include "core/language/controlnames.h"
#include "core/platform/publisheraddresses.h"
#include "core/run/batchrun.h"
#include "ui/mainwindow/joblistpanel.h"
#include "ui/mainwindow/mainwindowstate.h"
#include "ui/mainwindow/namedcontrol.h"
#include "ui/mainwindow/outputpanel.h"
#include "ui/mainwindow/runpanel.h"
#include "ui/widgets/builtinpicture.h"
#include "ui/widgets/dialogparts.h"
#include "ui/widgets/directionalpicture.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/linklabel.h"
#include "ui/widgets/shell.h"
#include "version.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <QTreeView>

namespace Names = MainWindowNames;

namespace {

constexpr int clientWidth = 736;
constexpr int clientHeight = 468;
constexpr int bannerHeight = 82;

} // namespace

MainWindow::MainWindow(AppServices& services, const MainWindowParts& parts)
    : m_state(new MainWindowState(this))
{
    setObjectName(Names::window);
    setWindowTitle(QStringLiteral("Quaverly v%1.%2").arg(QUAVERLY_VERSION_MAJOR).arg(QUAVERLY_VERSION_MINOR));
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    buildMenu();
    auto* client = new QWidget(this);
    client->setFixedSize(clientWidth, clientHeight);
    QWidget* banner = buildBanner();
    m_jobList = new JobListPanel(services, parts, *m_state, this);
    m_run = new RunPanel(services, parts, *m_state, this);
    m_output = new OutputPanel(services, this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addWidget(makeSeparatorLine(client, Names::bannerSeparator));
    layout->addWidget(buildButtonRow());
    layout->addWidget(buildJobArea(client), 1);
    layout->addWidget(makeSeparatorLine(client, Names::panelSeparator));
    layout->addWidget(m_output);
    setCentralWidget(client);
    QMainWindow::layout()->setSizeConstraint(QLayout::SetFixedSize);

    applyKeyboardOrder();
    connectPanels(parts.run);
    connectMenuAndLinks();
}

MainWindow::~MainWindow() = default;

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
    m_socialBadge->setIconSize(QSize(61, 24));
    m_socialBadge->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));

    auto* overlay = new QHBoxLayout(banner);
    // Margins stay where they are in a right-to-left window, items change sides: the room for the
    // program's mark is an item, so the subtitle keeps clear of the mark on either side.
    overlay->setContentsMargins(14, 0, 14, 10);
    overlay->addSpacing(104);
    overlay->addWidget(subtitle, 0, Qt::AlignBottom | Qt::AlignLeft);
    overlay->addStretch(1);
    auto* links = new QVBoxLayout;
    links->setSpacing(4);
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
    m_jobList->placeButtons(*layout);
    layout->addStretch(1);
    m_run->placeButtons(*layout);
    return row;
}

QWidget* MainWindow::buildJobArea(QWidget* parent)
{
    auto* area = new QWidget(parent);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(8, 0, 8, 6);
    layout->addWidget(m_jobList->view());
    auto* barRow = new QHBoxLayout;
    m_run->placeProgress(*barRow);
    layout->addLayout(barRow);
    return area;
}

void MainWindow::applyKeyboardOrder()
{
    const QList<QWidget*> order = m_jobList->keyboardOrder() + m_output->keyboardOrder() + m_run->keyboardOrder();
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void MainWindow::connectPanels(BatchRun& run)
{
    connect(m_jobList, &JobListPanel::retryRequested, m_run,
        [this](const QList<quint64>& jobIds) { guarded([&] { m_run->retry(jobIds); })(); });
    connect(m_jobList, &JobListPanel::listReadingShown, m_run, &RunPanel::showListReading);
    connect(m_jobList, &JobListPanel::listReadingEnded, m_run, &RunPanel::endListReading);
    connect(m_output, &OutputPanel::encoderOptionsRequested, this, &MainWindow::encoderOptionsRequested);
    // The close command ends a run like Stop but leaves the buttons alone: the window is going.
    connect(this, &MainWindow::closeCommandReceived, &run, &BatchRun::requestStop);
}

void MainWindow::connectMenuAndLinks()
{
    connect(m_exitAction, &QAction::triggered, this, guarded([this] { exitProgram(); }));
    connect(m_settingsAction, &QAction::triggered, this, &MainWindow::settingsRequested);
    connect(m_checkForUpdatesAction, &QAction::triggered, this, guarded([this] { Q_EMIT updateCheckRequested(); }));
    connect(m_updateToolsAction, &QAction::triggered, this, &MainWindow::toolsUpdateRequested);
    const auto openWebsite = guarded([] { openWithShell(PublisherAddresses::websiteAddress()); });
    connect(m_websiteLink, &LinkLabel::clicked, this, openWebsite);
    connect(m_websiteAction, &QAction::triggered, this, openWebsite);
    const auto openSocialPage = guarded([] { openWithShell(PublisherAddresses::socialPageAddress()); });
    connect(m_socialBadge, &QToolButton::clicked, this, openSocialPage);
    connect(m_socialPageAction, &QAction::triggered, this, openSocialPage);
}

void MainWindow::showToolsProgress(qint64 received, qint64 total, bool done)
{
    m_run->showToolsProgress(received, total, done);
}

void MainWindow::exitProgram()
{
    m_run->stop();
    // Marked before the window closes, so closing is no close command: the run is stopped already.
    m_state->requestClose();
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_state->closeRequested()) {
        m_state->requestClose();
        Q_EMIT closeCommandReceived();
    }
    QMainWindow::closeEvent(event);
}
