/*
 * Checks the command-line arguments transcoderArguments builds from EncoderSettings, plus the
 * related outputExtension and volumeFromFieldText. The settings' first three numbers index the
 * format, bitrate and sample-rate tables; judging by the rows, index 0 gives libmp3lame, 128k and
 * 32000 respectively. The fourth number is a volume gain in dB, and the fifth flag turns
 * normalising on. Every list runs: -i source, the encoder options, -ac 2, -vn, then -y
 * destination.
 */
#include "core/transcode/transcodercommand.h"

#include <QTest>

class TestTranscoderCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsArguments_data();
    void buildsArguments();
    void loudnessFilterReplacesTheVolume_data();
    void loudnessFilterReplacesTheVolume();
    void outputExtension_data();
    void outputExtension();
    void volumeFromFieldText_data();
    void volumeFromFieldText();
};

namespace {
// Splits on single spaces, so option text must not contain doubled spaces, which would give empty
// entries.
QStringList list(const char* spaceSeparated)
{
    return QString::fromUtf8(spaceSeparated).split(u' ');
}
} // namespace

void TestTranscoderCommand::buildsArguments_data()
{
    QTest::addColumn<EncoderSettings>("settings");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QStringList>("expected");

    const QString source = QStringLiteral("/tmp/run/Song.flv");
    const QString destination = QStringLiteral("/music/Song.mp3");
    // Wraps the options in the input and output parts every expected list shares.
    auto withPaths = [&](const char* options) {
        return QStringList{QStringLiteral("-i"), source} + list(options) + QStringList{QStringLiteral("-y"), destination};
    };
    // Default settings give format 0, bitrate 4, rate 2 and a 3 dB gain, going by the list this
    // row expects.
    QTest::newRow("defaults") << EncoderSettings{} << source << destination
                              << withPaths("-acodec libmp3lame -af volume=3dB -ab 128k -ar 48000 -ac 2 -vn");
    // Only a gain above zero adds "-af volume=NdB": 0 here and -7 below both leave it out.
    QTest::newRow("volume 0: no filter") << EncoderSettings{0, 4, 2, 0} << source << destination
                                         << withPaths("-acodec libmp3lame -ab 128k -ar 48000 -ac 2 -vn");
    // No upper clamp: 250 is written exactly as given.
    QTest::newRow("volume 250") << EncoderSettings{0, 4, 2, 250} << source << destination
                                << withPaths("-acodec libmp3lame -af volume=250dB -ab 128k -ar 48000 -ac 2 -vn");
    QTest::newRow("negative volume: no filter") << EncoderSettings{0, 4, 2, -7} << source << destination
                                                << withPaths("-acodec libmp3lame -ab 128k -ar 48000 -ac 2 -vn");
    QTest::newRow("AAC 320k 32 kHz: native encoder") << EncoderSettings{7, 8, 0, 0} << source << destination
                                                     << withPaths("-acodec aac -ab 320k -ar 32000 -ac 2 -vn");
    QTest::newRow("lowest entries") << EncoderSettings{1, 0, 1, 1} << source << destination
                                    << withPaths("-acodec mp2 -af volume=1dB -ab 30k -ar 44100 -ac 2 -vn");
    // Each index past its table leaves out its own option instead of failing. Only "-ac 2 -vn"
    // always remain, and the same holds for -1 in the next row.
    QTest::newRow("indexes outside the tables leave their options out")
        << EncoderSettings{8, 9, 3, 0} << source << destination << withPaths("-ac 2 -vn");
    QTest::newRow("no selection leaves the options out")
        << EncoderSettings{-1, -1, -1, 0} << source << destination << withPaths("-ac 2 -vn");

    const QString spacedSource = QStringLiteral("/tmp/run/My Song \"live\" & more.flv");
    const QString spacedDestination = QStringLiteral("/home/u/My Music/My Song \"live\" & more %DEST%.ogg");
    // Paths are separate list entries with no quoting, so spaces, quotes, "&" and "%DEST%" reach
    // the process exactly as written.
    QTest::newRow("paths with spaces and quotes stay single entries")
        << EncoderSettings{4, 6, 1, 0} << spacedSource << spacedDestination
        << QStringList{QStringLiteral("-i"), spacedSource} + list("-acodec libvorbis -ab 192k -ar 44100 -ac 2 -vn -y")
            + QStringList{spacedDestination};
}

void TestTranscoderCommand::buildsArguments()
{
    QFETCH(EncoderSettings, settings);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QStringList, expected);
    QCOMPARE(transcoderArguments(settings, source, destination), expected);
}

// Rows pass a loudness filter as a fourth argument. It takes the place of the "volume=" filter,
// and the volume in the settings is ignored.
void TestTranscoderCommand::loudnessFilterReplacesTheVolume_data()
{
    QTest::addColumn<EncoderSettings>("settings");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("options");

    const QString filter = QStringLiteral("loudnorm=I=-14:TP=-1:LRA=11:measured_I=-33.10:linear=true");
    QTest::newRow("volume left out") << EncoderSettings { 0, 4, 2, 6 } << filter
                                     << QStringList { QStringLiteral("-acodec"), QStringLiteral("libmp3lame"),
                                            QStringLiteral("-af"), filter }
            + list("-ab 128k -ar 48000 -ac 2 -vn");
    QTest::newRow("the chosen rate kept") << EncoderSettings { 5, 4, 1, 0 } << filter
                                          << QStringList { QStringLiteral("-acodec"), QStringLiteral("flac"),
                                                 QStringLiteral("-af"), filter }
            + list("-ab 128k -ar 44100 -ac 2 -vn");
    // Without a chosen rate the filter still brings "-ar 48000", whereas without a filter (as in
    // the row with -1 earlier) "-ar" is left out.
    QTest::newRow("no rate chosen: 48 kHz, not loudnorm's 192 kHz")
        << EncoderSettings { 4, 4, -1, 0 } << filter
        << QStringList { QStringLiteral("-acodec"), QStringLiteral("libvorbis"), QStringLiteral("-af"), filter }
            + list("-ab 128k -ar 48000 -ac 2 -vn");
    QTest::newRow("no filter: the volume as before") << EncoderSettings { 0, 4, 2, 6 } << QString()
                                                     << list("-acodec libmp3lame -af volume=6dB -ab 128k -ar 48000 -ac 2 -vn");
    // Normalising, and nothing measured (a silent input): no filter, not the disabled volume.
    QTest::newRow("normalising without a filter: no volume")
        << EncoderSettings { 0, 4, 2, 6, true } << QString() << list("-acodec libmp3lame -ab 128k -ar 48000 -ac 2 -vn");
}

// The transcoder only encodes: no tag options whatever the row is, the loudness filter in the
// volume filter's place.
void TestTranscoderCommand::loudnessFilterReplacesTheVolume()
{
    QFETCH(EncoderSettings, settings);
    QFETCH(QString, filter);
    QFETCH(QStringList, options);
    const QString source = QStringLiteral("/tmp/run/Song.flv");
    const QString destination = QStringLiteral("/music/Song.mp3");
    const QStringList expected
        = QStringList { QStringLiteral("-i"), source } + options + QStringList { QStringLiteral("-y"), destination };
    // The source and destination are fixed, so each row only gives the options between them.
    QCOMPARE(transcoderArguments(settings, source, destination, filter), expected);
}

void TestTranscoderCommand::outputExtension_data()
{
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<QString>("extension");
    // Index order of the output format table, matching the codec order the argument rows use.
    const char* extensions[] = {"mp3", "mp2", "wav", "wma", "ogg", "flac", "ac3", "aac"};
    for (int index = 0; index < 8; ++index)
        QTest::addRow("%d", index) << index << QString::fromLatin1(extensions[index]);
    // Past the end and -1 both give an empty extension rather than a guess.
    QTest::newRow("past the end") << 8 << QString();
    QTest::newRow("no selection") << -1 << QString();
}

void TestTranscoderCommand::outputExtension()
{
    QFETCH(int, formatIndex);
    QFETCH(QString, extension);
    QCOMPARE(::outputExtension(formatIndex), extension);
}

// Reads the typed volume as a whole number with no range check, so 999 and -4 come through
// unchanged. Text that is not a whole number, including "2.5" and empty text, gives 0.
void TestTranscoderCommand::volumeFromFieldText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("volume");
    QTest::newRow("number") << QStringLiteral("12") << 12;
    QTest::newRow("typed beyond the range") << QStringLiteral("999") << 999;
    QTest::newRow("negative") << QStringLiteral("-4") << -4;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("no number") << QStringLiteral("abc") << 0;
    QTest::newRow("fraction") << QStringLiteral("2.5") << 0;
}

void TestTranscoderCommand::volumeFromFieldText()
{
    QFETCH(QString, text);
    QFETCH(int, volume);
    QCOMPARE(::volumeFromFieldText(text), volume);
}

QTEST_GUILESS_MAIN(TestTranscoderCommand)
#include "tst_transcodercommand.moc"
