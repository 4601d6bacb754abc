/*
 * Builds the program's objects in dependency order and connects the main window's requests to the
 * dialogs, the update checker and the tools upkeep. The constructor creates the job list, the
 * intakes and the run engine before the main window that receives them, then applies the language
 * and wires the signals. Dialogs come later, through built(), which gives each the current
 * language when it is created. Answers from update checks and tools updates end as message boxes
 * or the update notice.
 */
#include "app/appwindows.h"

#include "app/runendactions.h"
#include "app/startupsettings.h"
#include "core/joblist/addressintake.h"
#include "core/joblist/joblistmodel.h"
#include "core/joblist/listintake.h"
#include "core/language/textlookup.h"
#include "core/platform/pluginloader.h"
#include "core/platform/terminationrequests.h"
#include "core/resolve/resolversetup.h"
#include "core/run/batchrun.h"
#include "core/settings/usersettings.h"
#include "core/tools/toolsmaintenance.h"
#include "core/tools/toolupdatemessage.h"
#include "core/update/updatechecker.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/updatenoticedialog.h"
#include "ui/language/languageapplier.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/sound/soundnotice.h"
#include "ui/widgets/dialogparts.h"
#include "ui/widgets/messagebox.h"

#include <QApplication>
#include <QTimer>

#include <chrono>

namespace {
// The timer's context is the tools upkeep object, so the delayed check is dropped if that object
// is destroyed before 1.5 seconds pass.
constexpr std::chrono::milliseconds toolsCheckDelay { 1500 };
} // namespace

// The pictures live in the ui library's resources; a static library must register them.
static void registerUiResources()
{
    Q_INIT_RESOURCE(icons);
}

AppWindows::AppWindows(AppServices& services)
    : m_services(services)
{
    registerUiResources();
    settleSettingsAtStart(services);
    m_jobs = std::make_unique<JobListModel>(services.texts);
    m_listIntake = std::make_unique<ListIntake>(
        [&services] { return installedResolverSetup(services.paths, services.userSettings.cookieSource()); });
    m_addressIntake = std::make_unique<AddressIntake>(services.network, *m_jobs, services.texts);
    m_addressIntake->setListIntake(m_listIntake.get());
    m_completionSound = std::make_unique<SoundNotice>(programPluginFolders());
    m_runEndActions
        = std::make_unique<RunEndActions>(services.userSettings, services.power, services.paths, *m_completionSound);
    m_batchRun = std::make_unique<BatchRun>(services, *m_jobs, services.userSettings);
    m_mainWindow = std::make_unique<MainWindow>(
        services, MainWindowParts { *m_jobs, *m_addressIntake, *m_listIntake, *m_batchRun });
    m_updateChecker = std::make_unique<UpdateChecker>(services.network, services.settings, services.userSettings);
    m_toolsMaintenance = std::make_unique<ToolsMaintenance>(services.network, services.paths, services.userSettings);
    // The run engine gets the tools upkeep and the end-of-run actions as plain pointers; both are
    // declared before it, so both are destroyed after it.
    m_batchRun->setToolsMaintenance(m_toolsMaintenance.get());
    m_batchRun->setRunEnding(m_runEndActions.get());
    // The language chosen at start; a dialog gets it when it is built.
    applyLanguage();
    wire();
    // In the background once the window is up: the window never waits for the tools, and the
    // tools' version questions (a Python program starting) do not compete with its first frame.
    QTimer::singleShot(toolsCheckDelay, m_toolsMaintenance.get(), [this] { m_toolsMaintenance->checkAtStart(); });
}

AppWindows::~AppWindows() = default;

void AppWindows::wire()
{
    MainWindow* main = m_mainWindow.get();
    // The main window is each connection's context, so none fires once it is gone; the dialog is
    // built on the first request.
    QObject::connect(main, &MainWindow::settingsRequested, main, [this] { showModalCentred(settingsDialog(), m_mainWindow.get()); });
    QObject::connect(main, &MainWindow::encoderOptionsRequested, main,
        [this] { showModalCentred(encoderOptionsDialog(), m_mainWindow.get()); });
    QObject::connect(main, &MainWindow::updateCheckRequested, main, [this] { checkForUpdatesNow(); });
    // A version found by the update checker's own check goes straight to the notice dialog, built
    // if needed.
    QObject::connect(m_updateChecker.get(), &UpdateChecker::newVersionAnnounced, main,
        [this](const QString& version) { updateNoticeDialog()->showNotice(version); });
    QObject::connect(
        main, &MainWindow::toolsUpdateRequested, m_toolsMaintenance.get(), [this] { m_toolsMaintenance->updateNow(); });
    QObject::connect(m_toolsMaintenance.get(), &ToolsMaintenance::progressChanged, main,
        [main](qint64 received, qint64 total) { main->showToolsProgress(received, total, false); });
    QObject::connect(m_toolsMaintenance.get(), &ToolsMaintenance::updateFinished, main,
        [this, main](const ToolUpdateResult& result, bool askedByUser) {
            main->showToolsProgress(0, 0, true);
            showToolsUpdateAnswer(result, askedByUser);
        });
}

template <typename Dialog> Dialog* AppWindows::built(Dialog*& dialog)
{
    // The pointer is filled through the reference, so later calls return the same dialog; the main
    // window, as its parent, deletes it.
    if (dialog == nullptr) {
        dialog = new Dialog(m_services, m_mainWindow.get());
        ::applyLanguage({ dialog }, m_services.texts);
    }
    return dialog;
}

UpdateNoticeDialog* AppWindows::updateNoticeDialog()
{
    return built(m_updateNotice);
}

EncoderOptionsDialog* AppWindows::encoderOptionsDialog()
{
    return built(m_encoderOptions);
}

SettingsDialog* AppWindows::settingsDialog()
{
    // The language signal is connected only when the dialog is first built; connecting on every
    // call would apply the language once for each call made so far.
    if (m_settings == nullptr)
        QObject::connect(built(m_settings), &SettingsDialog::languageChanged, m_mainWindow.get(), [this] { applyLanguage(); });
    return m_settings;
}

void AppWindows::followTerminationRequests(const TerminationRequests& requests)
{
    // sessionEnding is set before the stop is requested, so a run that ends because of the stop
    // does not power the computer off; only then do the windows close.
    QObject::connect(&requests, &TerminationRequests::requested, m_mainWindow.get(), [this] {
        m_runEndActions->sessionEnding();
        m_batchRun->requestStop();
        QApplication::closeAllWindows();
    });
}

void AppWindows::showToolsUpdateAnswer(const ToolUpdateResult& result, bool askedByUser)
{
    const bool failed = result.outcome == ToolUpdateResult::Outcome::Failed;
    // An automatic update speaks up only when it refused a release: a user keeps converting with
    // what is installed, but should know that a download was not trusted. Another window's update
    // refused nothing.
    const bool refused = failed && result.problem != ToolUpdateResult::Problem::Unreachable
        && result.problem != ToolUpdateResult::Problem::AnotherUpdate;
    if (failed) // also for whoever reads the program's log
        qWarning("YouTube tools update failed: %s", qUtf8Printable(toolUpdateMessage(result, m_services.texts)));
    // A stopped update shows nothing; an automatic update that found the server unreachable has
    // failed but refused nothing, so it is only logged.
    if (result.outcome == ToolUpdateResult::Outcome::Stopped || (!askedByUser && !refused))
        return;
    showMessageBox(failed ? MessageIcon::Warning : MessageIcon::Information,
        failed ? QStringLiteral("Warning") : QStringLiteral("Information"),
        toolUpdateMessage(result, m_services.texts));
}

void AppWindows::applyLanguage()
{
    ::applyLanguage({ m_mainWindow.get(), m_updateNotice, m_encoderOptions, m_settings }, m_services.texts);
}

void AppWindows::checkForUpdatesNow()
{
    // Unlike the timed check it ignores the user's choice of notifications and leaves the time
    // of the last check alone.
    m_updateChecker->query(m_mainWindow.get(), [this](const UpdateAnswer& answer) { showUpdateAnswer(answer); });
}

void AppWindows::showUpdateAnswer(const UpdateAnswer& answer)
{
    const TextLookup& texts = m_services.texts;
    // Unreachable and a bad status give the same connection warning; an answer that is not
    // recognised counts as nothing new.
    switch (answer.outcome) {
    case UpdateAnswer::Outcome::NewVersion:
        updateNoticeDialog()->showNotice(answer.version);
        return;
    case UpdateAnswer::Outcome::Unreachable:
    case UpdateAnswer::Outcome::BadStatus:
        showMessageBox(MessageIcon::Warning, QStringLiteral("Warning"),
            texts.text(QStringLiteral("sUpdate1"),
                QStringLiteral("Connection error: check your Internet connection or firewall.")));
        return;
    case UpdateAnswer::Outcome::NothingNew:
    case UpdateAnswer::Outcome::Unrecognised:
        showMessageBox(MessageIcon::Information, QStringLiteral("Information"),
            texts.text(QStringLiteral("sUpdate2"), QStringLiteral("You already have the latest version.")));
        return;
    }
}
