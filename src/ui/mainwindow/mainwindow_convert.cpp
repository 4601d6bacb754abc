// Convert and Stop: the start checks, the button states of a run and what the run shows.
#include "core/conversion/batchrun.h"
#include "core/conversion/downloadprogress.h"
#include "core/joblist/joblistmodel.h"
#include "core/language/textlookup.h"
#include "core/platform/desktopnotifier.h"
#include "core/platform/pluginloader.h"
#include "core/settings/usersettings.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/sound/soundnotice.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/messagebox.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

void MainWindow::setUpConversion()
{
    m_completionSound = std::make_unique<SoundNotice>(programPluginFolders());
    m_batchRun = std::make_unique<BatchRun>(m_services, *m_jobs, m_services.userSettings, *m_completionSound);
    connect(m_batchRun.get(), &BatchRun::progressChanged, this, &MainWindow::showProgress);
    connect(m_batchRun.get(), &BatchRun::finished, this, [this] {
        showRunButtons(false);
        notifyRunEnded();
    });
    connect(&m_services.notifier, &DesktopNotifier::actionInvoked, this, guarded([this] { openOutputFolder(); }));
    // The close command ends a run like Stop but leaves the buttons alone: the window is going.
    connect(this, &MainWindow::closeCommandReceived, m_batchRun.get(), &BatchRun::requestStop);
}

BatchRun& MainWindow::batchRun() const
{
    return *m_batchRun;
}

void MainWindow::startConversion()
{
    // Stop gives Convert back while the stopped run is still unwinding: one run at a time.
    if (m_batchRun->isActive())
        return;
    const QString caption = QStringLiteral("Quaverly");
    if (m_jobs->rowCount() == 0) {
        showMessageBox(MessageIcon::Warning, caption,
            m_services.texts.text(QStringLiteral("sMex2"), QStringLiteral("There are no URLs to download!")));
        return;
    }
    const QString folder = m_outputFolderEdit->text();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showMessageBox(MessageIcon::Warning, caption,
            m_services.texts.text(QStringLiteral("sMex3"), QStringLiteral("The destination folder does not exist!")));
        return;
    }
    showRunButtons(true);
    m_stopRequested = false;
    m_closeRequested = false;
    m_batchRun->start();
}

void MainWindow::stopConversion()
{
    m_stopRequested = true;
    m_batchRun->requestStop();
    m_pasteButton->setEnabled(true);
    m_convertButton->setEnabled(true);
    m_stopButton->setEnabled(false);
}

void MainWindow::showRunButtons(bool running)
{
    m_pasteButton->setEnabled(!running);
    m_convertButton->setEnabled(!running);
    m_removeButton->setEnabled(!running);
    m_clearButton->setEnabled(!running);
    m_stopButton->setEnabled(running);
}

void MainWindow::showToolsProgress(qint64 received, qint64 total, bool done)
{
    if (m_batchRun->isActive())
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

void MainWindow::notifyRunEnded()
{
    // Someone looking at the window sees the statuses; someone working elsewhere is told. A
    // window being closed has nobody left to open the folder for.
    if (isActiveWindow() || m_closeRequested || m_exiting)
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
