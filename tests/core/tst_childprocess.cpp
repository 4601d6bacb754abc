// A tool started by the program never outlives it: what the tool leaves running in the
// background ends with the tool (its death with the program is tested from outside, in e2e).

#include "core/platform/childprocess.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray state = stat.readAll();
    return state.mid(state.lastIndexOf(')') + 2, 1) != "Z";
}

bool goneWithin(qint64 pid, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (alive(pid) && !deadline.hasExpired())
        QTest::qWait(10);
    return !alive(pid);
}

} // namespace

class TestChildProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backgroundHelpersEndWithTheTool();
};

// yt-dlp's packed build and a script's background commands leave helpers behind the tool.
void TestChildProcess::backgroundHelpersEndWithTheTool()
{
    ChildProcess tool;
    QSignalSpy finished(&tool, &QProcess::finished);
    tool.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $!") });
    QVERIFY(finished.wait(5000));
    const qint64 helper = tool.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY(helper > 0);
    QVERIFY(goneWithin(helper, 1000));
}

QTEST_GUILESS_MAIN(TestChildProcess)
#include "tst_childprocess.moc"
