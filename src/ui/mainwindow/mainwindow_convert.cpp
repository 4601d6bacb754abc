// Convert, Stop, Exit and closing the window: the start checks, the run's place in the window's
// state, and what a run shows (the progress bar, the notice when it ends).

#include "core/download/downloadprogress.h"
#include "core/joblist/joblistmodel.h"
#include "core/joblist/listintake.h"
#include "core/language/textlookup.h"
#include "core/platform/desktopnotifier.h"
#include "core/run/batchrun.h"
#include "core/settings/usersettings.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/mainwindowstate.h"
#include "ui/widgets/messagebox.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QProgressBar>

void MainWindow::setUpConversion()
{
    m_batchRun = std::make_unique<BatchRun>(m_services, *m_jobs, m_services.userSettings);
}

BatchRun& MainWindow::batchRun() const
{
    return *m_batchRun;
}

bool MainWindow::stopRequested() const
{
    return m_state->stopRequested();
}

bool MainWindow::closeRequested() const
{
    return m_state->closeRequested();
}

void MainWindow::startConversion()
{
    // Stop gives Convert back while the stopped run is still unwinding: one run at a time.
    if (!m_state->canStartRun())
        return;
    const QString caption = QStringLiteral("Quaverly");
    if (m_jobs->rowCount() == 0) {
        showMessageBox(MessageIcon::Warning, caption,
            m_services.texts.text(QStringLiteral("sMex2"), QStringLiteral("There are no URLs to download!")));
        return;
    }
    if (!outputFolderIsUsable())
        return;
    m_state->startRun();
    m_batchRun->start();
}

bool MainWindow::outputFolderIsUsable()
{
    const QString folder = outputFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    showMessageBox(MessageIcon::Warning, QStringLiteral("Quaverly"),
        m_services.texts.text(QStringLiteral("sMex3"), QStringLiteral("The destination folder does not exist!")));
    return false;
}

void MainWindow::retryJobs(const QList<quint64>& jobIds)
{
    if (m_state->canStartRun()) {
        if (outputFolderIsUsable() && m_batchRun->retry(jobIds))
            m_state->startRun();
    } else if (m_state->canStop()) {
        m_batchRun->retry(jobIds); // they join the run
    }
}

void MainWindow::stopConversion()
{
    // A playlist being read is what Stop ends first: no run is started while one is read.
    m_lists->cancel();
    m_state->requestStop();
    m_batchRun->requestStop();
}

void MainWindow::exitProgram()
{
    stopConversion();
    m_exiting = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_exiting) {
        m_state->requestClose();
        Q_EMIT closeCommandReceived();
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::finishRun()
{
    m_state->finishRun();
    notifyRunEnded();
}

void MainWindow::showToolsProgress(qint64 received, qint64 total, bool done)
{
    if (m_state->run() != MainWindowState::Run::Idle)
        return;
    if (done) {
        m_progressBar->setRange(0, 100); // empty, as when the window opened
        m_progressBar->setValue(0);
    } else {
        showProgress(received, total);
    }
}

void MainWindow::showProgress(qint64 value, qint64 maximum)
{
    const BarPosition position = fitToBar(value, maximum);
    m_progressBar->setRange(0, position.maximum);
    m_progressBar->setValue(position.value);
}

void MainWindow::showRunNotice(const QString& text)
{
    m_progressBar->setFormat(text);
    m_progressBar->setTextVisible(!text.isEmpty());
    m_progressBar->setToolTip(text);
}

void MainWindow::notifyRunEnded()
{
    // Someone looking at the window sees the statuses; someone working elsewhere is told. A
    // window being closed has nobody left to open the folder for.
    if (isActiveWindow() || m_state->closeRequested() || m_exiting)
        return;
    const BatchRun::Tally tally = m_batchRun->tally();
    const TextLookup& texts = m_services.texts;
    const auto withCount = [&texts](const QString& key, const QString& defaultText, int count) {
        return withPlaceholder(texts.text(key, defaultText), QString::number(count));
    };
    m_services.notifier.notify({
        texts.text(QStringLiteral("sNotify1"), QStringLiteral("Quaverly: conversion finished")),
        withCount(QStringLiteral("sNotify2"), QStringLiteral("Files made: %S"), tally.made) + u'\n'
            + withCount(QStringLiteral("sNotify3"), QStringLiteral("Failed: %S"), tally.failed),
        texts.text(QStringLiteral("sNotify4"), QStringLiteral("Open folder")),
    });
}
