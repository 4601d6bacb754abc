// The program itself, started for real with its release address on a loopback server whose
// yt-dlp release is signed by a key it does not trust: it refuses the release, says so, and
// leaves the tools folder without a copy of yt-dlp, while it keeps running.

#include "core/tools/toolreleases.h"
#include "http/fakevideoservice.h"
#include "tools/fakerelease.h"
#include "tools/testsigningkey.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestToolsRelease : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesAReleaseSignedByAnotherKey();
};

void TestToolsRelease::refusesAReleaseSignedByAnotherKey()
{
    TestSigningKey otherKey;
    QVERIFY(otherKey.isValid());
    FakeVideoService service;
    QVERIFY(service.start());
    FakeRelease(FakeRelease::buildScript("2026.10.26"), otherKey).serve(service);

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QUAVERLY_RELEASES_URL"), FakeRelease::base(service).toString());
    // Everything else (the program's own update check) fails on loopback, as without a network.
    environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("https_proxy"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(QUAVERLY_BINARY_DIR "/bin/quaverly"), {});
    QVERIFY(program.waitForStarted(10000));
    QByteArray errors;
    // Debian's yt-dlp on the path cannot read YouTube today, so the program updates at start.
    QTRY_VERIFY_WITH_TIMEOUT((errors += program.readAllStandardError()).contains("YouTube tools update failed"), 60000);
    QVERIFY2(errors.contains("not signed by yt-dlp's release key"), errors.constData());
    QCOMPARE(program.state(), QProcess::Running);
    const QString tools = home.path() + QStringLiteral("/.local/share/Orvenna/Quaverly/tools/");
    QVERIFY(!QFileInfo::exists(ytDlpRelease().installedPath(tools)));
    QVERIFY(!QFileInfo::exists(tools + QStringLiteral(".part")));
    bool fetchedSignature = false;
    for (const FakeRequest& request : service.requests())
        fetchedSignature = fetchedSignature || request.url.path().endsWith(u"SHA2-256SUMS.sig");
    QVERIFY(fetchedSignature);

    program.kill();
    QVERIFY(program.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestToolsRelease)
#include "tst_toolsrelease.moc"
