// Tags and covers written into real files of each output format, read back with TagLib and with
// ffprobe (what players built on either see).

#include "core/music/audiotags.h"
#include "media/mediaclips.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>

Q_DECLARE_METATYPE(TagWriteOutcome)

namespace {

QString fromTag(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TrackInfo sampleTrack()
{
    return { QStringLiteral("Группа крови (Live)"), QStringLiteral("Orla Finch, 夜"), QStringLiteral("Harbour Songs"), 2021,
        3, QStringLiteral("https://www.youtube.com/watch?v=abc") };
}

} // namespace

class TestAudioTags : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void writesTagsAndCover_data();
    void writesTagsAndCover();
    void untaggedFormatsAreLeftAlone_data();
    void untaggedFormatsAreLeftAlone();
    void failures_data();
    void failures();
    void readOnlyFile();

private:
    QTemporaryDir m_folder;
    QByteArray m_cover;
};

void TestAudioTags::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QString cover = m_folder.filePath(QStringLiteral("cover.jpg"));
    QVERIFY(makePicture(cover, 720, 720));
    m_cover = fileBytes(cover);
    QVERIFY(!m_cover.isEmpty());
}

void TestAudioTags::writesTagsAndCover_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("encoderOptions");
    // ffmpeg's WAV reader shows no picture of an ID3v2 chunk; TagLib's is looked at instead.
    QTest::addColumn<bool>("ffprobeShowsCover");
    QTest::newRow("mp3") << QStringLiteral("mp3") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("libmp3lame") } << true;
    QTest::newRow("flac") << QStringLiteral("flac") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("flac") } << true;
    QTest::newRow("ogg") << QStringLiteral("ogg") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("libvorbis") } << true;
    QTest::newRow("wma") << QStringLiteral("wma") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("wmav2") } << true;
    QTest::newRow("wav") << QStringLiteral("wav") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("pcm_s16le") } << false;
}

void TestAudioTags::writesTagsAndCover()
{
    QFETCH(QString, extension);
    QFETCH(QStringList, encoderOptions);
    QFETCH(bool, ffprobeShowsCover);
    const QString path = m_folder.filePath(QStringLiteral("tone.") + extension);
    QVERIFY(makeToneClip(path, 1, encoderOptions));
    const TrackInfo track = sampleTrack();

    // Twice, as a retried row would: the second write replaces the first, one cover stays.
    for (int round = 0; round < 2; ++round) {
        const TagWriteResult result = writeAudioTags(path, track, m_cover);
        QCOMPARE(result.outcome, TagWriteOutcome::Written);
        QVERIFY(!result.failed());
    }

    {
        const TagLib::FileRef file(QFile::encodeName(path).constData());
        QVERIFY(!file.isNull() && file.tag());
        QCOMPARE(fromTag(file.tag()->title()), track.title);
        QCOMPARE(fromTag(file.tag()->artist()), track.artist);
        QCOMPARE(fromTag(file.tag()->album()), track.album);
        QCOMPARE(fromTag(file.tag()->comment()), track.comment);
        QCOMPARE(int(file.tag()->year()), track.year);
        QCOMPARE(int(file.tag()->track()), track.trackNumber);
    }

    const QJsonObject tags = probeTags(path);
    QCOMPARE(tags.value(u"title").toString(), track.title);
    QCOMPARE(tags.value(u"artist").toString(), track.artist);
    QCOMPARE(tags.value(u"album").toString(), track.album);
    QCOMPARE(probeAudioStream(path).value(u"codec_type").toString(), QStringLiteral("audio"));

    const QJsonObject cover = probePictureStream(path);
    if (ffprobeShowsCover) {
        QCOMPARE(cover.value(u"codec_name").toString(), QStringLiteral("mjpeg"));
        QCOMPARE(cover.value(u"width").toInt(), 720);
        QCOMPARE(cover.value(u"height").toInt(), 720);
        QCOMPARE(cover.value(u"disposition").toObject().value(u"attached_pic").toInt(), 1);
    } else {
        TagLib::RIFF::WAV::File wav(QFile::encodeName(path).constData());
        const TagLib::ID3v2::FrameList pictures = wav.ID3v2Tag()->frameListMap()["APIC"];
        QCOMPARE(pictures.size(), 1u);
        const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(pictures.front());
        QVERIFY(picture);
        QCOMPARE(picture->type(), TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        QCOMPARE(QByteArray(picture->picture().data(), int(picture->picture().size())), m_cover);
        QCOMPARE(fromTag(wav.InfoTag()->title()), track.title);
    }

    // Without a cover, the one written before goes.
    QCOMPARE(writeAudioTags(path, track).outcome, TagWriteOutcome::Written);
    if (ffprobeShowsCover)
        QVERIFY(probePictureStream(path).isEmpty());
    QCOMPARE(probeTags(path).value(u"title").toString(), track.title);

    // An unknown year and no place in a list: neither is written, not even as a 0.
    TrackInfo unnumbered = track;
    unnumbered.year = 0;
    unnumbered.trackNumber = 0;
    QCOMPARE(writeAudioTags(path, unnumbered).outcome, TagWriteOutcome::Written);
    const QJsonObject unnumberedTags = probeTags(path);
    QCOMPARE(unnumberedTags.value(u"album").toString(), track.album);
    QVERIFY2(!unnumberedTags.contains(u"track"), qPrintable(unnumberedTags.value(u"track").toString()));
    QVERIFY2(!unnumberedTags.contains(u"date"), qPrintable(unnumberedTags.value(u"date").toString()));
    {
        const TagLib::FileRef file(QFile::encodeName(path).constData());
        QVERIFY(!file.isNull() && file.tag());
        QCOMPARE(file.tag()->track(), 0u);
        QCOMPARE(file.tag()->year(), 0u);
    }
}

void TestAudioTags::untaggedFormatsAreLeftAlone_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("encoderOptions");
    QTest::newRow("mp2") << QStringLiteral("tone.mp2") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("mp2") };
    QTest::newRow("ac3") << QStringLiteral("tone.ac3") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("ac3") };
    QTest::newRow("raw aac") << QStringLiteral("tone.aac") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts") };
}

void TestAudioTags::untaggedFormatsAreLeftAlone()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, encoderOptions);
    const QString path = m_folder.filePath(fileName);
    QVERIFY(makeToneClip(path, 1, encoderOptions));
    const QByteArray before = fileBytes(path);
    const TagWriteResult result = writeAudioTags(path, sampleTrack(), m_cover);
    QCOMPARE(result.outcome, TagWriteOutcome::NothingToDo);
    QVERIFY(!result.failed());
    QCOMPARE(fileBytes(path), before);
}

void TestAudioTags::failures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<TagWriteOutcome>("outcome");
    QTest::newRow("missing mp3") << QStringLiteral("missing.mp3") << QByteArray() << TagWriteOutcome::CannotOpen;
    QTest::newRow("web page named .mp3") << QStringLiteral("page.mp3") << QByteArray("<html>403 Forbidden</html>")
                                         << TagWriteOutcome::CannotOpen;
    QTest::newRow("text named .flac") << QStringLiteral("text.flac") << QByteArray("not a flac file")
                                      << TagWriteOutcome::CannotOpen;
    QTest::newRow("text named .ogg") << QStringLiteral("text.ogg") << QByteArray("OggS but not really")
                                     << TagWriteOutcome::CannotOpen;
    QTest::newRow("text named .wma") << QStringLiteral("text.wma") << QByteArray(64, 'x') << TagWriteOutcome::CannotOpen;
    QTest::newRow("text named .wav") << QStringLiteral("text.wav") << QByteArray("RIFF....WAVE") << TagWriteOutcome::CannotOpen;
}

void TestAudioTags::failures()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString path = m_folder.filePath(fileName);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const TagWriteResult result = writeAudioTags(path, sampleTrack(), m_cover);
    QTEST(result.outcome, "outcome");
    QVERIFY(result.failed());
    QVERIFY2(result.message.contains(fileName), qPrintable(result.message));
    if (!content.isEmpty())
        QCOMPARE(fileBytes(path), content);
}

void TestAudioTags::readOnlyFile()
{
    const QString path = m_folder.filePath(QStringLiteral("read-only.mp3"));
    QVERIFY(makeToneClip(path, 1, { QStringLiteral("-c:a"), QStringLiteral("libmp3lame") }));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QFile probe(path);
    if (probe.open(QIODevice::ReadWrite))
        QSKIP("This user may write any file (root): a read-only file cannot be made here.");
    const QByteArray before = fileBytes(path);
    const TagWriteResult result = writeAudioTags(path, sampleTrack(), m_cover);
    QCOMPARE(result.outcome, TagWriteOutcome::NotWritable);
    QVERIFY(result.message.contains(QStringLiteral("read-only.mp3")));
    QCOMPARE(fileBytes(path), before);
}

QTEST_GUILESS_MAIN(TestAudioTags)
#include "tst_audiotags.moc"
