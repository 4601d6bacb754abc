// The peer of the program's start-up: a Qt Widgets program that shows one empty window, and
// reports its first frame and idle memory the same way the program's start-up is reported.
// With --label the window holds one line of text, which shows what drawing any text costs
// (the font configuration is read before the first text can be laid out).

#include "firstframe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    FirstFrameReporter reporter(QStringLiteral("minimal"));
    application.installEventFilter(&reporter);
    QWidget window;
    window.setObjectName(QStringLiteral("minimal"));
    std::unique_ptr<QLabel> label;
    if (QCoreApplication::arguments().contains(QStringLiteral("--label")))
        label = std::make_unique<QLabel>(QStringLiteral("Quaverly"), &window);
    window.show();
    return QApplication::exec();
}
