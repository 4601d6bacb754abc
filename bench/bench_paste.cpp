// Pasting many addresses: the real main window (offscreen platform, a private home and program
// folder) is handed a text of 20,000 watch addresses, as a paste or a drop hands it. Measured:
// how long until the first page is asked for (the first title request), and how late a 10 ms
// timer on the window thread comes while the text is judged (the longest stall). The same timer
// over the idle window is the peer. The pages are asked of the fake video service on loopback;
// the benchmark ends before all of them are fetched.

#include "figures.h"
#include "latenessprobe.h"

#include "app/appwindows.h"
#include "environment/testenvironment.h"
#include "http/fakevideoservice.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int addresses = 20000;
constexpr int idleMs = 2000;
// Long enough for the whole text to be judged, however it is cut into slices.
constexpr int measuredMs = 5000;
constexpr int firstRequestLimitMs = 120000;

QString pastedText()
{
    QStringList lines;
    for (int index = 0; index < addresses; ++index)
        lines.append(QStringLiteral("https://www.youtube.com/watch?v=paste%1").arg(index));
    return lines.join(u'\n');
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString what = QStringLiteral("Paste of 20,000 addresses");
    TestEnvironment env;
    FakeVideoService service;
    if (!service.start()) {
        printFailure(what, QStringLiteral("cannot start the fake video service"));
        return 1;
    }
    service.useAsSystemProxy();
    AppWindows windows(env.services());
    MainWindow& form = *windows.mainWindow();
    form.show();
    const QString text = pastedText();

    LatenessProbe probe;
    probe.start();
    QTest::qWait(idleMs);
    const Lateness idle = probe.stop();

    QElapsedTimer sincePaste;
    qint64 firstRequestMs = -1;
    QObject::connect(&service, &FakeVideoService::requestReceived, &form, [&] {
        if (firstRequestMs < 0)
            firstRequestMs = sincePaste.elapsed();
    });
    QGuiApplication::clipboard()->setText(text);
    probe.start();
    sincePaste.start();
    form.findChild<QPushButton*>(QStringLiteral("btnAddFiles"))->click();
    while (firstRequestMs < 0 && sincePaste.elapsed() < firstRequestLimitMs)
        QTest::qWait(5);
    QTest::qWait(int(std::max<qint64>(0, measuredMs - sincePaste.elapsed())));
    const Lateness busy = probe.stop();
    if (firstRequestMs < 0) {
        printFailure(what, QStringLiteral("no page was asked for within %1 s").arg(firstRequestLimitMs / 1000));
        return 1;
    }
    printRow({what + QStringLiteral(", time to the first title request"), formatMilliseconds(double(firstRequestMs)),
        {}, {}, QStringLiteral("within 2 s"), firstRequestMs <= 2000});
    printRow({what + QStringLiteral(", window thread stall (lateness not spent waiting for a CPU), max"),
        formatMilliseconds(busy.maxStallMs), QStringLiteral("idle window: ") + formatMilliseconds(idle.maxStallMs), {},
        QStringLiteral("no stall over 100 ms"), busy.maxStallMs <= 100});
    return 0;
}
