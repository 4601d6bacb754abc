// Linked with the program's own main.cpp, unchanged: as soon as the application object exists,
// a reporter is put on it that tells when the main window's first frame is on the screen and
// how much memory the program holds once idle, then ends the program.

#include "firstframe.h"

#include <QCoreApplication>

namespace {

void watchForTheMainWindow()
{
    auto* reporter = new FirstFrameReporter(QStringLiteral("Form1"), QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(reporter);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheMainWindow)
