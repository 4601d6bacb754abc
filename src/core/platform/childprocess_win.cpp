#include "core/platform/childprocess.h"

#include <windows.h>

ChildProcess::ChildProcess(QObject* parent)
    : QProcess(parent)
{
    setStandardInputFile(QProcess::nullDevice());
    setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_NEW_PROCESS_GROUP;
    });
}

void ChildProcess::killGroup()
{
    // Ends the child itself (TerminateProcess). A helper process that the tool started on its
    // own (a packed yt-dlp unpacks and runs a second process) is not reached this way; a job
    // object would be needed for that.
    if (state() != QProcess::NotRunning)
        kill();
}
