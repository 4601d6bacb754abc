#include "ui/mainwindow/mainwindow.h"

#include "core/platform/addresses.h"
#include "app/appwindows.h"
#include "ui/widgets/dialogparts.h"
#include "ui/widgets/handlerguard.h"
#include "core/joblist/joblistmodel.h"
#include "ui/widgets/shell.h"
#include "core/conversion/batchrun.h"
#include "core/conversion/batchrunsettings.h"
#include "core/conversion/completionsound.h"
#include "core/settings/settingsstore.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "core/language/textlookup.h"
#include "core/platform/apppaths.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QSvgRenderer>
#include <QPainter>
#include <QToolButton>
#include <QTreeView>

namespace {

constexpr int clientWidth = 736;
constexpr int clientHeight = 468;
constexpr int bannerHeight = 82;
constexpr int bottomPanelHeight = 128;

QPixmap renderSvg(const QString& resource, QSize size)
{
    QSvgRenderer renderer(resource);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

TForm1::TForm1(AppServices& services, AppWindows& windows)
    : m_services(services)
    , m_windows(windows)
    , m_jobs(new JobListModel(this))
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quaverly v1.6"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quaverly.svg")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    buildMenu();
    auto* client = new QWidget(this);
    client->setFixedSize(clientWidth, clientHeight);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildBanner());
    layout->addWidget(makeSeparatorLine(client, QStringLiteral("Bevel1")));
    layout->addWidget(buildButtonRow());

    Lv = new QTreeView(client);
    Lv->setObjectName(QStringLiteral("Lv"));
    Lv->setModel(m_jobs);
    Lv->setRootIsDecorated(false);
    Lv->setItemsExpandable(false);
    Lv->setUniformRowHeights(true);
    Lv->setAllColumnsShowFocus(true);
    Lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lv->setAlternatingRowColors(false);
    Lv->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight);"
                                     " border-bottom: 1px solid palette(midlight); }"));
    Lv->header()->setSectionsClickable(false);
    Lv->header()->setSectionsMovable(false);
    Lv->header()->setHighlightSections(false);
    Lv->header()->resizeSection(JobListModel::UrlColumn, 243);
    Lv->header()->resizeSection(JobListModel::TitleColumn, 250);
    Lv->header()->resizeSection(JobListModel::StatusColumn, 200);
    auto* listMargins = new QVBoxLayout;
    listMargins->setContentsMargins(8, 0, 8, 6);
    listMargins->addWidget(Lv);
    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(16);
    listMargins->addWidget(ProgressBar1);
    layout->addLayout(listMargins, 1);
    layout->addWidget(makeSeparatorLine(client, QStringLiteral("Bevel2")));
    layout->addWidget(buildBottomPanel());
    setCentralWidget(client);
    QMainWindow::layout()->setSizeConstraint(QLayout::SetFixedSize);

    applyKeyboardOrder();
    guarded([this] { FormCreate(); })();
    setUpConversion();
    connectCommands();
}

TForm1::~TForm1() = default;

JobListModel& TForm1::jobs() const
{
    return *m_jobs;
}

void TForm1::buildMenu()
{
    Menu1 = menuBar()->addMenu(QStringLiteral("Menu"));
    Menu1->setObjectName(QStringLiteral("Menu1"));
    Settings1 = Menu1->addAction(QStringLiteral("Settings"));
    Settings1->setObjectName(QStringLiteral("Settings1"));
    Exit1 = Menu1->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));

    Help1 = menuBar()->addMenu(QStringLiteral("Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Checkforupdates1 = Help1->addAction(QStringLiteral("Check for updates"));
    Checkforupdates1->setObjectName(QStringLiteral("Checkforupdates1"));
    Help1->addSeparator()->setObjectName(QStringLiteral("N1"));
    FollowusonFacebook1 = Help1->addAction(QStringLiteral("Follow us on Facebook"));
    FollowusonFacebook1->setObjectName(QStringLiteral("FollowusonFacebook1"));
    Visitourwebsite1 = Help1->addAction(QStringLiteral("Visit our website"));
    Visitourwebsite1->setObjectName(QStringLiteral("Visitourwebsite1"));
}

QWidget* TForm1::buildBanner()
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(clientWidth, bannerHeight);
    Image1->setPixmap(renderSvg(QStringLiteral(":/icons/banner.svg"), Image1->size()));

    Label3 = new QLabel(QStringLiteral("Convert YouTube videos to MP3 files"), Image1);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont subtitleFont = Label3->font();
    subtitleFont.setBold(true);
    Label3->setFont(subtitleFont);
    Label3->setStyleSheet(QStringLiteral("color: rgb(181, 181, 181);"));

    Label1 = new QLabel(Image1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("<a href=\"%1\" style=\"color: rgb(70, 109, 213); font-weight: bold;\">%2</a>")
                        .arg(Addresses::websiteAddress(), Addresses::websiteHostName()));
    Label1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setToolTip(QStringLiteral("Visit our website"));

    Image2 = new QToolButton(Image1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setAutoRaise(true);
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setToolTip(QStringLiteral("Follow us on Facebook"));
    Image2->setIcon(QIcon(renderSvg(QStringLiteral(":/icons/social-badge.svg"), QSize(61, 24))));
    Image2->setIconSize(QSize(61, 24));
    Image2->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));

    auto* overlay = new QHBoxLayout(Image1);
    overlay->setContentsMargins(118, 0, 14, 10);
    overlay->addWidget(Label3, 0, Qt::AlignBottom | Qt::AlignLeft);
    overlay->addStretch(1);
    auto* links = new QVBoxLayout;
    links->setSpacing(4);
    links->addStretch(1);
    links->addWidget(Label1, 0, Qt::AlignRight);
    links->addWidget(Image2, 0, Qt::AlignRight);
    overlay->addLayout(links);
    return Image1;
}

QWidget* TForm1::buildButtonRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    auto makeButton = [row, layout](const QString& name, const QString& text) {
        auto* button = new QPushButton(text, row);
        button->setObjectName(name);
        button->setMinimumWidth(96);
        layout->addWidget(button);
        return button;
    };
    btnAddFiles = makeButton(QStringLiteral("btnAddFiles"), QStringLiteral("Paste URL"));
    btnRemove = makeButton(QStringLiteral("btnRemove"), QStringLiteral("Remove"));
    btnClearAll = makeButton(QStringLiteral("btnClearAll"), QStringLiteral("Clear"));
    layout->addStretch(1);
    btnConvert = makeButton(QStringLiteral("btnConvert"), QStringLiteral("Convert"));
    QFont bold = btnConvert->font();
    bold.setBold(true);
    btnConvert->setFont(bold);
    btnConvert->setDefault(false);
    btnStop = makeButton(QStringLiteral("btnStop"), QStringLiteral("Stop"));
    btnStop->setEnabled(false);
    return row;
}

QWidget* TForm1::buildBottomPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(bottomPanelHeight);
    auto* grid = new QVBoxLayout(panel);
    grid->setContentsMargins(8, 6, 8, 10);
    grid->setSpacing(4);

    Label2 = new QLabel(QStringLiteral("Select output folder:"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    edOutputDir = new QLineEdit(panel);
    edOutputDir->setObjectName(QStringLiteral("edOutputDir"));
    Button3 = new QPushButton(QStringLiteral("..."), panel);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setFixedWidth(36);
    btnOpenFolder = new QPushButton(QStringLiteral("Open"), panel);
    btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edOutputDir, 1);
    folderRow->addWidget(Button3);
    folderRow->addWidget(btnOpenFolder);

    Label4 = new QLabel(QStringLiteral("Select audio codec:"), panel);
    Label4->setObjectName(QStringLiteral("Label4"));
    cbAudioCodec = new QComboBox(panel);
    cbAudioCodec->setObjectName(QStringLiteral("cbAudioCodec"));
    cbAudioCodec->addItems({QStringLiteral("MP3"), QStringLiteral("MP2"), QStringLiteral("WAV"), QStringLiteral("WMA"),
                            QStringLiteral("OGG"), QStringLiteral("FLAC"), QStringLiteral("AC3"), QStringLiteral("AAC")});
    cbAudioCodec->setCurrentIndex(0);
    cbAudioCodec->setMinimumWidth(120);
    btnEncoderOptions = new QPushButton(QStringLiteral("Encoder options..."), panel);
    btnEncoderOptions->setObjectName(QStringLiteral("btnEncoderOptions"));
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(cbAudioCodec);
    formatRow->addWidget(btnEncoderOptions);
    formatRow->addStretch(1);

    grid->addWidget(Label2);
    grid->addLayout(folderRow);
    grid->addSpacing(4);
    grid->addWidget(Label4);
    grid->addLayout(formatRow);
    grid->addStretch(1);
    return panel;
}

void TForm1::applyKeyboardOrder()
{
    // The progress bar takes no keyboard focus, so it has no place in the order.
    const QList<QWidget*> order{Lv,      btnAddFiles,   btnRemove,         btnClearAll,  edOutputDir, Button3,
                                btnOpenFolder, btnEncoderOptions, cbAudioCodec, btnConvert,  btnStop};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void TForm1::connectCommands()
{
    connect(btnAddFiles, &QPushButton::clicked, this, guarded([this] { btnAddFilesClick(); }));
    connect(btnRemove, &QPushButton::clicked, this, guarded([this] { btnRemoveClick(); }));
    connect(btnClearAll, &QPushButton::clicked, this, guarded([this] { btnClearAllClick(); }));
    connect(Button3, &QPushButton::clicked, this, guarded([this] { Button3Click(); }));
    connect(btnOpenFolder, &QPushButton::clicked, this, guarded([this] { btnOpenFolderClick(); }));
    connect(cbAudioCodec, &QComboBox::currentIndexChanged, this, guarded([this] { cbAudioCodecChange(); }));
    connect(btnEncoderOptions, &QPushButton::clicked, this, guarded([this] { btnEncoderOptionsClick(); }));
    connect(Settings1, &QAction::triggered, this, guarded([this] { Settings1Click(); }));
    connect(Exit1, &QAction::triggered, this, guarded([this] { Exit1Click(); }));
    connect(Label1, &QLabel::linkActivated, this, guarded([this] { Label1Click(); }));
    connect(Visitourwebsite1, &QAction::triggered, this, guarded([this] { Label1Click(); }));
    connect(Image2, &QToolButton::clicked, this, guarded([this] { Image2Click(); }));
    connect(FollowusonFacebook1, &QAction::triggered, this, guarded([this] { Image2Click(); }));
    connect(btnConvert, &QPushButton::clicked, this, guarded([this] { btnConvertClick(); }));
    connect(btnStop, &QPushButton::clicked, this, guarded([this] { btnStopClick(); }));
    connect(Checkforupdates1, &QAction::triggered, this, guarded([this] { Checkforupdates1Click(); }));
}

void TForm1::FormCreate()
{
    SettingsStore& settings = m_services.settings;
    const QString stored = settings.contains(QStringLiteral("edOutputDir"))
        ? settings.readText(QStringLiteral("edOutputDir"))
        : QString();
    if (!stored.isEmpty() && QDir(stored).exists())
        edOutputDir->setText(stored);
    else
        edOutputDir->setText(documentsFolderPath() + QStringLiteral("Quaverly") + QDir::separator());
    QDir().mkpath(edOutputDir->text());

    if (settings.contains(QStringLiteral("cbAudioCodec")))
        cbAudioCodec->setCurrentIndex(settings.readInt(QStringLiteral("cbAudioCodec")));
}

QString TForm1::outputFolder() const
{
    return withTrailingSeparator(edOutputDir->text());
}

void TForm1::Button3Click()
{
    if (m_folderPicker) {
        m_folderPicker->raise();
        m_folderPicker->activateWindow();
        return;
    }
    // Not modal to the main window: the window stays usable while the picker is open.
    m_folderPicker = new QFileDialog(nullptr, m_services.texts.text(QStringLiteral("sMex10"), QStringLiteral("Select a folder")));
    m_folderPicker->setObjectName(QStringLiteral("FolderPicker"));
    m_folderPicker->setAttribute(Qt::WA_DeleteOnClose);
    m_folderPicker->setFileMode(QFileDialog::Directory);
    m_folderPicker->setOption(QFileDialog::ShowDirsOnly);
    m_folderPicker->setDirectory(edOutputDir->text());
    connect(m_folderPicker, &QFileDialog::fileSelected, this, guarded([this] {
        const QStringList chosen = m_folderPicker ? m_folderPicker->selectedFiles() : QStringList();
        if (chosen.isEmpty() || chosen.constFirst().isEmpty())
            return;
        edOutputDir->setText(withTrailingSeparator(QDir::toNativeSeparators(chosen.constFirst())));
        m_services.settings.write(QStringLiteral("edOutputDir"), edOutputDir->text());
    }));
    m_folderPicker->show();
}

void TForm1::btnOpenFolderClick()
{
    openFolderInShell(edOutputDir->text());
}

void TForm1::cbAudioCodecChange()
{
    m_services.settings.write(QStringLiteral("cbAudioCodec"), cbAudioCodec->currentIndex());
}

void TForm1::btnEncoderOptionsClick()
{
    showDialogCentred(m_windows.FrmEncoderOptions());
}

void TForm1::Settings1Click()
{
    showDialogCentred(m_windows.FrmSettings());
}

void TForm1::showDialogCentred(QWidget* dialog)
{
    if (dialog == nullptr)
        return;
    showModalCentred(dialog, this);
}

void TForm1::Exit1Click()
{
    btnStopClick();
    m_exiting = true;
    close();
}

void TForm1::Label1Click()
{
    openWithShell(Addresses::websiteAddress());
}

void TForm1::Image2Click()
{
    openWithShell(Addresses::socialPageAddress());
}

void TForm1::btnStopClick()
{
    StopRequested = true;
    m_batchRun->requestStop();
    btnAddFiles->setEnabled(true);
    btnConvert->setEnabled(true);
    btnStop->setEnabled(false);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!m_exiting) {
        CloseRequested = true;
        Q_EMIT closeCommandReceived();
    }
    QMainWindow::closeEvent(event);
}
