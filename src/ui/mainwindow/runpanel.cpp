/*
 * Makes Convert, Stop, the progress bar and the time label as children of the window, and wires
 * them. Clicks go to start and stop; the run's progress, notice and finished signals go to the bar
 * and to finishRun; the state's changed signal goes to showState, which enables the buttons. start
 * checks the state, an empty list and the output folder, then moves the state to Converting before
 * it starts the run. When a run finishes, the state returns to Idle and a desktop notice may
 * follow. One bar serves run progress, a tools download between runs and the reading of a list.
 */
#include "ui/mainwindow/runpanel.h"

#include "core/download/downloadprogress.h"
#include "core/joblist/joblistmodel.h"
#include "core/joblist/listintake.h"
#include "core/language/controlnames.h"
#include "core/language/textlookup.h"
#include "core/platform/desktopnotifier.h"
#include "core/run/batchrun.h"
#include "core/services/appservices.h"
#include "core/settings/usersettings.h"
#include "ui/mainwindow/mainwindowstate.h"
#include "ui/mainwindow/namedcontrol.h"
#include "ui/mainwindow/runtimelabel.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/messagebox.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QProgressBar>

namespace Names = MainWindowNames;

RunPanel::RunPanel(AppServices& services, const MainWindowParts& parts, MainWindowState& state, QWidget* window)
    : QObject(window)
    , m_services(services)
    , m_jobs(parts.jobs)
    , m_lists(parts.lists)
    , m_run(parts.run)
    , m_state(state)
    , m_window(window)
    , m_convertButton(makeRowButton(Names::convertButton, QStringLiteral("Convert"), window))
    , m_stopButton(makeRowButton(Names::stopButton, QStringLiteral("Stop"), window))
    , m_progressBar(named(new QProgressBar(window), Names::progressBar))
    , m_timeLabel(new RunTimeLabel(parts.run, parts.jobs, services.texts, window))
{
    QFont bold = m_convertButton->font();
    bold.setBold(true);
    m_convertButton->setFont(bold);
    // Convert is not made the default button.
    m_convertButton->setDefault(false);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(16);

    connect(m_convertButton, &QPushButton::clicked, this, guarded([this] { start(); }));
    connect(m_stopButton, &QPushButton::clicked, this, guarded([this] { stop(); }));
    connect(&m_run, &BatchRun::progressChanged, this, &RunPanel::showProgress);
    connect(&m_run, &BatchRun::noticeChanged, this, &RunPanel::showRunNotice);
    connect(&m_run, &BatchRun::finished, this, &RunPanel::finishRun);
    connect(&m_state, &MainWindowState::changed, this, &RunPanel::showState);
    // Sets the buttons once now, before the state first changes.
    showState();
}

void RunPanel::placeButtons(QBoxLayout& row) const
{
    row.addWidget(m_convertButton);
    row.addWidget(m_stopButton);
}

void RunPanel::placeProgress(QBoxLayout& row) const
{
    row.addWidget(m_progressBar, 1);
    row.addWidget(m_timeLabel);
}

QList<QWidget*> RunPanel::keyboardOrder() const
{
    return { m_convertButton, m_stopButton };
}

void RunPanel::showState()
{
    m_convertButton->setEnabled(m_state.offersConvert());
    m_stopButton->setEnabled(m_state.canStop());
}

void RunPanel::start()
{
    // Stop gives Convert back while the stopped run is still unwinding: one run at a time.
    if (!m_state.canStartRun())
        return;
    // Warns and starts nothing when the list is empty.
    if (m_jobs.rowCount() == 0) {
        showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"),
            m_services.texts.text(QStringLiteral("sMex2"), QStringLiteral("There are no URLs to download!")));
        return;
    }
    if (!outputFolderIsUsable())
        return;
    // The state goes first, so Convert is disabled before the run begins.
    m_state.startRun();
    m_run.start();
}

bool RunPanel::outputFolderIsUsable()
{
    const QString folder = m_services.userSettings.outputFolder();
    // An empty setting, a missing path or a path that names a file all fail here and give the
    // warning.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"),
        m_services.texts.text(QStringLiteral("sMex3"), QStringLiteral("The destination folder does not exist!")));
    return false;
}

void RunPanel::retry(const QList<quint64>& jobIds)
{
    // With no run going, the folder is checked first; because of &&, retry is not called at all
    // when the folder fails. The state becomes Converting only when retry returns true.
    if (m_state.canStartRun()) {
        if (outputFolderIsUsable() && m_run.retry(jobIds))
            m_state.startRun();
    } else if (m_state.canStop()) {
        m_run.retry(jobIds); // they join the run
    }
}

void RunPanel::stop()
{
    // List reading is cancelled first, then the state leaves Converting, then the run is asked to
    // stop. Pressing Stop while only a list is read leaves the run state as it was.
    m_lists.cancel();
    m_state.requestStop();
    m_run.requestStop();
}

void RunPanel::finishRun()
{
    m_state.finishRun();
    notifyRunEnded();
}

void RunPanel::showToolsProgress(qint64 received, qint64 total, bool done)
{
    // Tools progress is shown only while no run is Idle-free, so it never overwrites a run's
    // progress.
    if (m_state.run() != MainWindowState::Run::Idle)
        return;
    if (done) {
        m_progressBar->setRange(0, 100); // empty, as when the window opened
        m_progressBar->setValue(0);
    } else {
        showProgress(received, total);
    }
}

void RunPanel::showProgress(qint64 value, qint64 maximum)
{
    // fitToBar turns the qint64 pair into the range and value the bar is given.
    const BarPosition position = fitToBar(value, maximum);
    m_progressBar->setRange(0, position.maximum);
    m_progressBar->setValue(position.value);
}

void RunPanel::showRunNotice(const QString& text)
{
    m_progressBar->setFormat(text);
    // Empty text hides the text on the bar, and the tooltip is cleared with it.
    m_progressBar->setTextVisible(!text.isEmpty());
    m_progressBar->setToolTip(text);
}

void RunPanel::showListReading(const QString& text)
{
    // How long a list is, is known only once it has been read.
    m_progressBar->setRange(0, 0);
    m_progressBar->setFormat(text);
    m_progressBar->setTextVisible(true);
}

void RunPanel::endListReading()
{
    m_progressBar->setTextVisible(false);
    // Puts back the percentage format that showListReading replaced, and empties the bar.
    m_progressBar->setFormat(QStringLiteral("%p%"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
}

void RunPanel::notifyRunEnded()
{
    // Someone looking at the window sees the statuses; someone working elsewhere is told. A
    // window being closed has nobody left to open the folder for.
    if (m_window->isActiveWindow() || m_state.closeRequested())
        return;
    // The counts come from the run that has just ended.
    const BatchRun::Tally tally = m_run.tally();
    const TextLookup& texts = m_services.texts;
    const auto withCount = [&texts](const QString& key, const QString& defaultText, int count) {
        // Fills the looked-up text's placeholder with the count; with the default text and 3 files
        // made, this gives "Files made: 3".
        return withPlaceholder(texts.text(key, defaultText), QString::number(count));
    };
    // Title, a body of two lines (made and failed), and an action label; the notifier's
    // actionInvoked signal is what OutputPanel connects to openFolder.
    m_services.notifier.notify({
        texts.text(QStringLiteral("sNotify1"), QStringLiteral("Quaverly: conversion finished")),
        withCount(QStringLiteral("sNotify2"), QStringLiteral("Files made: %S"), tally.made) + u'\n'
            + withCount(QStringLiteral("sNotify3"), QStringLiteral("Failed: %S"), tally.failed),
        texts.text(QStringLiteral("sNotify4"), QStringLiteral("Open folder")),
    });
}
