// Tags and covers written into real files of each output format, read back with TagLib and with
// ffprobe (what players built on either see).

#include "core/music/audiotags.h"
#include "environment/permissionsobeyed.h"
#include "media/mediaclips.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>

// Registering both types lets them serve as QTest data columns: TrackInfo is fetched in
// textsAreCleanedAndBounded and TagWriteOutcome in failures, and QFETCH needs a registered
// metatype.
Q_DECLARE_METATYPE(TagWriteOutcome)
Q_DECLARE_METATYPE(TrackInfo)

namespace {

QString fromTag(const TagLib::String& text)
{
    // to8Bit(true) gives UTF-8, and fromStdString decodes UTF-8, so Cyrillic and CJK text survive
    // the trip from TagLib to QString unchanged.
    return QString::fromStdString(text.to8Bit(true));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unopenable file gives an empty array rather than an error, so a comparison against it
    // simply fails; initTestCase checks for emptiness to catch a cover that was never made.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The extensions of the tagged formats and the encoder each is made with.
const QList<std::pair<QString, QString>> taggedFormats {
    { QStringLiteral("mp3"), QStringLiteral("libmp3lame") },
    { QStringLiteral("flac"), QStringLiteral("flac") },
    { QStringLiteral("ogg"), QStringLiteral("libvorbis") },
    { QStringLiteral("wma"), QStringLiteral("wmav2") },
    { QStringLiteral("wav"), QStringLiteral("pcm_s16le") },
};

QStringList encoderOptions(const QString& extension)
{
    // Linear search over the table; an extension not in it gives an empty list, so no "-c:a" pair
    // is passed to makeToneClip.
    for (const auto& [taggedExtension, encoder] : taggedFormats) {
        if (taggedExtension == extension)
            return { QStringLiteral("-c:a"), encoder };
    }
    return {};
}

// The track information TagLib reads from the file; none when it cannot read the file's tags.
std::optional<TrackInfo> tagsReadBack(const QString& path)
{
    // QFile::encodeName converts to the local 8-bit file name encoding that TagLib's char*
    // constructor expects.
    const TagLib::FileRef file(QFile::encodeName(path).constData());
    // isNull covers files TagLib cannot open or does not recognise, and a null tag covers files
    // without one; either gives nullopt, so callers fail on QVERIFY(readBack) instead of
    // dereferencing.
    if (file.isNull() || !file.tag())
        return std::nullopt;
    const TagLib::Tag& tag = *file.tag();
    // The order must match TrackInfo's fields: title, artist, album, year, trackNumber, comment.
    // TagLib's year and track are unsigned, hence the casts.
    return TrackInfo { fromTag(tag.title()), fromTag(tag.artist()), fromTag(tag.album()), int(tag.year()),
        int(tag.track()), fromTag(tag.comment()) };
}

TrackInfo sampleTrack()
{
    // Mixes Cyrillic, CJK, a comma and parentheses so every tag format must store full Unicode;
    // year 2021 and track 3 are non-zero so both numbers are written.
    return { QStringLiteral("Группа крови (Live)"), QStringLiteral("Orla Finch, 夜"), QStringLiteral("Harbour Songs"), 2021,
        3, QStringLiteral("https://www.youtube.com/watch?v=abc") };
}

} // namespace

bool operator==(const TrackInfo& one, const TrackInfo& other)
{
    // Every field counts, so QCOMPARE on a whole TrackInfo catches a text that shifted into a
    // neighbouring field.
    return one.title == other.title && one.artist == other.artist && one.album == other.album
        && one.year == other.year && one.trackNumber == other.trackNumber && one.comment == other.comment;
}

// How QCOMPARE shows a track that differs: every field, texts over 80 characters shortened to
// their length and ends.
char* toString(const TrackInfo& track)
{
    const auto shown = [](const QString& text) {
        // Example: a 40,000-unit title of 'a' shows as twenty 'a', "...(40000 units)...", and
        // twenty 'a', keeping failure output of the length rows readable.
        return text.size() <= 80 ? text
                                 : QStringLiteral("%1...(%2 units)...%3").arg(text.left(20)).arg(text.size()).arg(text.right(20));
    };
    // The first arg call fills %1 to %3 with the three texts; each later arg fills the lowest
    // placeholder left, giving year, track, then comment. QTest::toString returns a
    // new[]-allocated buffer that QTest frees after printing.
    return QTest::toString(QStringLiteral("title \"%1\", artist \"%2\", album \"%3\", year %4, track %5, comment \"%6\"")
                               .arg(shown(track.title), shown(track.artist), shown(track.album))
                               .arg(track.year)
                               .arg(track.trackNumber)
                               .arg(shown(track.comment)));
}

class TestAudioTags : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void writesTagsAndCover_data();
    void writesTagsAndCover();
    void untaggedFormatsAreLeftAlone_data();
    void untaggedFormatsAreLeftAlone();
    void textsAreCleanedAndBounded_data();
    void textsAreCleanedAndBounded();
    void failures_data();
    void failures();
    void readOnlyFile();

private:
    // Every clip and the cover live here, and QTemporaryDir deletes it all when the test object is
    // destroyed.
    QTemporaryDir m_folder;
    // The cover's exact bytes, made once, are compared byte for byte with the picture TagLib finds
    // in a WAV file.
    QByteArray m_cover;
};

void TestAudioTags::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QString cover = m_folder.filePath(QStringLiteral("cover.jpg"));
    // 720 by 720, the size the ffprobe checks below expect for the picture stream.
    QVERIFY(makePicture(cover, 720, 720));
    // Read back so the same bytes can be passed to every writeAudioTags call.
    m_cover = fileBytes(cover);
    QVERIFY(!m_cover.isEmpty());
}

void TestAudioTags::writesTagsAndCover_data()
{
    QTest::addColumn<QString>("extension");
    // ffmpeg's WAV reader shows no picture of an ID3v2 chunk; TagLib's is looked at instead.
    QTest::addColumn<bool>("ffprobeShowsCover");
    // Every tagged format gets a row; only WAV is marked as not showing its cover to ffprobe.
    for (const auto& [extension, encoder] : taggedFormats)
        QTest::newRow(qPrintable(extension)) << extension << (extension != u"wav");
}

void TestAudioTags::writesTagsAndCover()
{
    QFETCH(QString, extension);
    QFETCH(bool, ffprobeShowsCover);
    const QString path = m_folder.filePath(QStringLiteral("tone.") + extension);
    // A one-second clip made with the encoder the table pairs with this extension.
    QVERIFY(makeToneClip(path, 1, encoderOptions(extension)));
    const TrackInfo track = sampleTrack();

    // Twice, as a retried row would: the second write replaces the first, one cover stays.
    for (int round = 0; round < 2; ++round) {
        const TagWriteResult result = writeAudioTags(path, track, m_cover);
        // The outcome and failed() are both checked, so Written must not count as a failure.
        QCOMPARE(result.outcome, TagWriteOutcome::Written);
        QVERIFY(!result.failed());
    }

    const std::optional<TrackInfo> readBack = tagsReadBack(path);
    QVERIFY(readBack);
    // All six fields are compared, the numbers 2021 and 3 included, after the second write.
    QCOMPARE(*readBack, track);

    const QJsonObject tags = probeTags(path);
    QCOMPARE(tags.value(u"title").toString(), track.title);
    QCOMPARE(tags.value(u"artist").toString(), track.artist);
    QCOMPARE(tags.value(u"album").toString(), track.album);
    // Confirms the audio stream is still present and recognised after tagging.
    QCOMPARE(probeAudioStream(path).value(u"codec_type").toString(), QStringLiteral("audio"));

    const QJsonObject cover = probePictureStream(path);
    if (ffprobeShowsCover) {
        // mjpeg at the cover's 720 by 720 with attached_pic set to 1 marks the stream as a cover
        // picture, not as video.
        QCOMPARE(cover.value(u"codec_name").toString(), QStringLiteral("mjpeg"));
        QCOMPARE(cover.value(u"width").toInt(), 720);
        QCOMPARE(cover.value(u"height").toInt(), 720);
        QCOMPARE(cover.value(u"disposition").toObject().value(u"attached_pic").toInt(), 1);
    } else {
        // The WAV file is opened directly so its ID3v2 chunk can be inspected.
        TagLib::RIFF::WAV::File wav(QFile::encodeName(path).constData());
        const TagLib::ID3v2::FrameList pictures = wav.ID3v2Tag()->frameListMap()["APIC"];
        // Exactly one APIC frame after two writes shows that the second write replaced the first
        // cover.
        QCOMPARE(pictures.size(), 1u);
        // frameListMap holds base Frame pointers; the cast is checked before use.
        const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(pictures.front());
        QVERIFY(picture);
        QCOMPARE(picture->type(), TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        // The stored picture must be the cover's bytes unchanged.
        QCOMPARE(QByteArray(picture->picture().data(), int(picture->picture().size())), m_cover);
        // The title must also be in the INFO chunk, so readers of either WAV tag see it.
        QCOMPARE(fromTag(wav.InfoTag()->title()), track.title);
    }

    // Without a cover, the one written before goes.
    QCOMPARE(writeAudioTags(path, track).outcome, TagWriteOutcome::Written);
    // WAV is skipped because ffprobe shows no cover there even when one exists.
    if (ffprobeShowsCover)
        QVERIFY(probePictureStream(path).isEmpty());
    // Dropping the cover must leave the text tags in place.
    QCOMPARE(probeTags(path).value(u"title").toString(), track.title);

    // An unknown year and no place in a list: neither is written, not even as a 0.
    TrackInfo unnumbered = track;
    // Zero stands for an unknown year and for no track number.
    unnumbered.year = 0;
    unnumbered.trackNumber = 0;
    QCOMPARE(writeAudioTags(path, unnumbered).outcome, TagWriteOutcome::Written);
    const QJsonObject unnumberedTags = probeTags(path);
    QCOMPARE(unnumberedTags.value(u"album").toString(), track.album);
    // The message prints whatever was written, if anything, so a stray "0" is visible.
    QVERIFY2(!unnumberedTags.contains(u"track"), qPrintable(unnumberedTags.value(u"track").toString()));
    QVERIFY2(!unnumberedTags.contains(u"date"), qPrintable(unnumberedTags.value(u"date").toString()));
    {
        // TagLib reports 0 when a number is absent, so this checks that its reading agrees with
        // ffprobe finding no key.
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
    // Formats writeAudioTags does not tag; each must come back as NothingToDo, not as a failure.
    QTest::newRow("mp2") << QStringLiteral("tone.mp2") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("mp2") };
    QTest::newRow("ac3") << QStringLiteral("tone.ac3") << QStringList{ QStringLiteral("-c:a"), QStringLiteral("ac3") };
    // "-f adts" forces the ADTS muxer for the raw AAC stream.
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
    // Byte-for-byte equality shows the file was not rewritten at all.
    QCOMPARE(fileBytes(path), before);
}

void TestAudioTags::textsAreCleanedAndBounded_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<TrackInfo>("track");
    QTest::addColumn<TrackInfo>("written");
    const TrackInfo plain = sampleTrack();
    for (const auto& [extension, encoder] : taggedFormats) {
        TrackInfo withNul = plain;
        // A NUL inside the title is removed and the text around it is kept: "Before" + NUL + "
        // after" becomes "Before after".
        withNul.title = QStringLiteral("Before") + QChar(0) + QStringLiteral(" after");
        // A leading NUL is removed too, so the expected artist is the plain one.
        withNul.artist = QChar(0) + plain.artist;
        TrackInfo nulTakenOut = plain;
        nulTakenOut.title = QStringLiteral("Before after");
        QTest::addRow("%s: NUL", qPrintable(extension)) << extension << withNul << nulTakenOut;

        // A right-to-left override shows "Song \u202Egpj.exe" as "Song exe.jpg".
        TrackInfo withControls = plain;
        // Removing U+202E and U+202C leaves "Song gpj.exe", which displays in its real order.
        withControls.title = QStringLiteral("Song \u202Egpj.exe\u202C");
        // The isolates, the right-to-left mark and the embedding are all removed while the space
        // is kept, giving "Harbour Songs".
        withControls.album = QStringLiteral("\u2067Harbour\u2069 \u200FSongs\u202A");
        TrackInfo controlsTakenOut = plain;
        controlsTakenOut.title = QStringLiteral("Song gpj.exe");
        controlsTakenOut.album = QStringLiteral("Harbour Songs");
        QTest::addRow("%s: bidirectional controls", qPrintable(extension)) << extension << withControls << controlsTakenOut;
    }

    // ASF keeps each text's length in 16 bits: a longer title would shift the artist and the
    // comment after it. The other formats keep it whole.
    TrackInfo longTitle = sampleTrack();
    longTitle.title = QString(40000, u'a');
    TrackInfo cutTitle = longTitle;
    // 32,766 UTF-16 units take 65,532 bytes, the length the WMA row expects.
    cutTitle.title.truncate(32766);
    QTest::newRow("wma: title over 32,767 units") << QStringLiteral("wma") << longTitle << cutTitle;
    // The same 40,000 units must come back whole from MP3, so the cut is specific to WMA.
    QTest::newRow("mp3: the same title") << QStringLiteral("mp3") << longTitle << longTitle;
    // Cut at a character boundary: a character outside the BMP takes two units.
    TrackInfo longArtist = sampleTrack();
    // 32,765 units plus a surrogate pair make 32,767 units; a cut at 32,766 would split the pair,
    // so the whole character goes and 32,765 units remain.
    longArtist.artist = QString(32765, u'b') + QStringLiteral("\U0001F3B5");
    TrackInfo cutArtist = longArtist;
    cutArtist.artist.truncate(32765);
    QTest::newRow("wma: artist cut before a pair") << QStringLiteral("wma") << longArtist << cutArtist;
}

// Written into a real file, read back with TagLib: each text as the file can hold it, and the
// texts after it in their places.
void TestAudioTags::textsAreCleanedAndBounded()
{
    QFETCH(QString, extension);
    QFETCH(TrackInfo, track);
    QFETCH(TrackInfo, written);
    const QString path = m_folder.filePath(QStringLiteral("texts.") + extension);
    // A fresh clip for each row; no cover is passed, so only the texts are tested.
    QVERIFY(makeToneClip(path, 1, encoderOptions(extension)));
    QCOMPARE(writeAudioTags(path, track).outcome, TagWriteOutcome::Written);
    const std::optional<TrackInfo> readBack = tagsReadBack(path);
    QVERIFY(readBack);
    // Each field is compared, so a text shifted by a cut neighbour shows as a mismatch.
    QCOMPARE(*readBack, written);
}

void TestAudioTags::failures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<TagWriteOutcome>("outcome");
    // An empty content column means no file is made, so this row covers a path that does not
    // exist.
    QTest::newRow("missing mp3") << QStringLiteral("missing.mp3") << QByteArray() << TagWriteOutcome::CannotOpen;
    QTest::newRow("web page named .mp3") << QStringLiteral("page.mp3") << QByteArray("<html>403 Forbidden</html>")
                                         << TagWriteOutcome::CannotOpen;
    QTest::newRow("text named .flac") << QStringLiteral("text.flac") << QByteArray("not a flac file")
                                      << TagWriteOutcome::CannotOpen;
    // These contents start like the real formats' headers ("OggS", "RIFF....WAVE") but are not
    // valid files, so a check of the opening bytes alone would not reject them.
    QTest::newRow("text named .ogg") << QStringLiteral("text.ogg") << QByteArray("OggS but not really")
                                     << TagWriteOutcome::CannotOpen;
    // 64 bytes of 'x' under a .wma name.
    QTest::newRow("text named .wma") << QStringLiteral("text.wma") << QByteArray(64, 'x') << TagWriteOutcome::CannotOpen;
    QTest::newRow("text named .wav") << QStringLiteral("text.wav") << QByteArray("RIFF....WAVE") << TagWriteOutcome::CannotOpen;
}

void TestAudioTags::failures()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString path = m_folder.filePath(fileName);
    // Only rows with content get a file; the missing-file row skips this.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const TagWriteResult result = writeAudioTags(path, sampleTrack(), m_cover);
    // QTEST compares against this row's "outcome" column.
    QTEST(result.outcome, "outcome");
    QVERIFY(result.failed());
    // The message must name the file, so the user can tell which one failed.
    QVERIFY2(result.message.contains(fileName), qPrintable(result.message));
    // A file that existed must be left byte for byte as it was.
    if (!content.isEmpty())
        QCOMPARE(fileBytes(path), content);
}

// Runs as root too: this thread gives up the capabilities that would let it write the file.
void TestAudioTags::readOnlyFile()
{
    const QString path = m_folder.filePath(QStringLiteral("read-only.mp3"));
    QVERIFY(makeToneClip(path, 1, encoderOptions(QStringLiteral("mp3"))));
    // Read permission only, for owner, group and others.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Bytes read before the restrictions take effect, for the comparison at the end.
    const QByteArray before = fileBytes(path);
    // Kept alive to the end of the function, so the write below runs under the dropped
    // capabilities.
    const PermissionsObeyed obeyed;
    QFile probe(path);
    // Confirms the file really cannot be opened for writing before writeAudioTags is tried;
    // otherwise NotWritable would prove nothing.
    QVERIFY2(!probe.open(QIODevice::ReadWrite), "the read-only file could be opened for writing");
    const TagWriteResult result = writeAudioTags(path, sampleTrack(), m_cover);
    QCOMPARE(result.outcome, TagWriteOutcome::NotWritable);
    QVERIFY(result.message.contains(QStringLiteral("read-only.mp3")));
    // A refused write must leave the file unchanged.
    QCOMPARE(fileBytes(path), before);
}

QTEST_GUILESS_MAIN(TestAudioTags)
#include "tst_audiotags.moc"
