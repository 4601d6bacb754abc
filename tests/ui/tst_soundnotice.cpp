// The completion sound: it always reports its end (played, or silently skipped when there is no
// audio device or the file is no sound), so the end of a run never waits for ever; and the
// shipped chime is a short, small WAV file.

#include "core/platform/pluginloader.h"
#include "media/mediaclips.h"
#include "ui/sound/chimeplayer.h"
#include "ui/sound/soundnotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString chime = QStringLiteral(QUAVERLY_SOURCE_DIR "/data/sound/music-box-big-daddy.wav");
}

class TestSoundNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPlayEndsOnce_data();
    void everyPlayEndsOnce();
    void pluginLoadsBesideTheProgram();
    void shippedChimeIsAShortWav();
};

void TestSoundNotice::everyPlayEndsOnce_data()
{
    QTest::addColumn<bool>("isSound");
    QTest::addColumn<bool>("withPlugin");
    QTest::newRow("the chime") << true << true;
    QTest::newRow("a file that is no sound") << false << true;
    QTest::newRow("no chime plugin") << true << false;
}

void TestSoundNotice::everyPlayEndsOnce()
{
    QFETCH(bool, isSound);
    QFETCH(bool, withPlugin);
    QTemporaryDir folder;
    QString path = chime;
    if (!isSound) {
        path = folder.filePath(QStringLiteral("broken.wav"));
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("RIFF this is not a wave file");
    }
    SoundNotice sound(withPlugin ? programPluginFolders() : QStringList { folder.path() });
    QSignalSpy finished(&sound, &SoundNotice::finished);
    for (int round = 1; round <= 2; ++round) {
        sound.play(path);
        // Long enough for the chime itself where a device plays it.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), round, 25000);
    }
    QTest::qWait(100);
    QCOMPARE(finished.size(), 2);
}

void TestSoundNotice::pluginLoadsBesideTheProgram()
{
    // The program does not link the sound libraries; the chime comes from this plugin.
    QPluginLoader loader(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quaverly_chime")));
    auto* factory = qobject_cast<ChimePlayerFactory*>(loader.instance());
    QVERIFY2(factory != nullptr, qPrintable(loader.errorString()));
    const std::unique_ptr<ChimePlayer> player = factory->createPlayer();
    int ends = 0;
    player->play(chime, [&ends] { ++ends; });
    QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 25000);
}

void TestSoundNotice::shippedChimeIsAShortWav()
{
    QVERIFY(QFileInfo(chime).size() < 200 * 1024);
    const QJsonObject stream = probeAudioStream(chime);
    QCOMPARE(stream.value(u"codec_name").toString(), QStringLiteral("pcm_s16le"));
    const double seconds = stream.value(u"duration").toString().toDouble();
    QVERIFY2(seconds > 1.0 && seconds < 5.0, qPrintable(QString::number(seconds)));
}

QTEST_MAIN(TestSoundNotice)
#include "tst_soundnotice.moc"
