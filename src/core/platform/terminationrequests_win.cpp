#include "core/platform/terminationrequests.h"

#include <QPointer>
#include <QSocketNotifier>

#include <windows.h>

namespace {

QPointer<TerminationRequests> receiver;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // Runs on a thread of the system's: the request is queued to the event loop.
    QMetaObject::invokeMethod(receiver.data(), &TerminationRequests::requested, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

TerminationRequests::TerminationRequests(QObject* parent)
    : QObject(parent)
{
    receiver = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationRequests::~TerminationRequests()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

void TerminationRequests::takeRequest()
{
    Q_EMIT requested();
}
