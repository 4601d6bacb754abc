/*
 * Each call sets one flag or the run state and emits changed(), so the controls that follow this
 * state refresh; requestClose alone emits nothing.
 */
#include "ui/mainwindow/mainwindowstate.h"

MainWindowState::MainWindowState(QObject* parent)
    : QObject(parent)
{
}

void MainWindowState::startAdding()
{
    m_adding = true;
    Q_EMIT changed();
}

void MainWindowState::finishAdding()
{
    m_adding = false;
    Q_EMIT changed();
}

void MainWindowState::startListing()
{
    m_listing = true;
    Q_EMIT changed();
}

void MainWindowState::finishListing()
{
    m_listing = false;
    Q_EMIT changed();
}

void MainWindowState::startRun()
{
    // A new run clears any earlier close request.
    m_closeRequested = false;
    setRun(Run::Converting);
}

void MainWindowState::requestStop()
{
    // Stop acts only on a converting run; from Idle or Unwinding it changes nothing and emits
    // nothing.
    if (m_run == Run::Converting)
        setRun(Run::Unwinding);
}

void MainWindowState::requestClose()
{
    m_closeRequested = true;
}

void MainWindowState::finishRun()
{
    setRun(Run::Idle);
}

void MainWindowState::setRun(Run run)
{
    m_run = run;
    Q_EMIT changed();
}
