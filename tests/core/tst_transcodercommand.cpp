#include "core/conversion/transcodercommand.h"

#include <QTest>

class TestTranscoderCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildsArguments_data();
    void buildsArguments();
    void tagsAreSingleArguments_data();
    void tagsAreSingleArguments();
    void outputExtension_data();
    void outputExtension();
    void volumeFromFieldText_data();
    void volumeFromFieldText();
};

namespace {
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
    auto withPaths = [&](const char* options) {
        return QStringList{QStringLiteral("-i"), source} + list(options) + QStringList{QStringLiteral("-y"), destination};
    };
    QTest::newRow("defaults") << EncoderSettings{} << source << destination
                              << withPaths("-acodec libmp3lame -af volume=3dB -ab 128k -ar 48000 -ac 2 -vn");
    QTest::newRow("volume 0: no filter") << EncoderSettings{0, 4, 2, 0} << source << destination
                                         << withPaths("-acodec libmp3lame -ab 128k -ar 48000 -ac 2 -vn");
    QTest::newRow("volume 250") << EncoderSettings{0, 4, 2, 250} << source << destination
                                << withPaths("-acodec libmp3lame -af volume=250dB -ab 128k -ar 48000 -ac 2 -vn");
    QTest::newRow("negative volume: no filter") << EncoderSettings{0, 4, 2, -7} << source << destination
                                                << withPaths("-acodec libmp3lame -ab 128k -ar 48000 -ac 2 -vn");
    QTest::newRow("AAC 320k 32 kHz: native encoder") << EncoderSettings{7, 8, 0, 0} << source << destination
                                                     << withPaths("-acodec aac -ab 320k -ar 32000 -ac 2 -vn");
    QTest::newRow("lowest entries") << EncoderSettings{1, 0, 1, 1} << source << destination
                                    << withPaths("-acodec mp2 -af volume=1dB -ab 30k -ar 44100 -ac 2 -vn");
    QTest::newRow("indexes outside the tables leave their options out")
        << EncoderSettings{8, 9, 3, 0} << source << destination << withPaths("-ac 2 -vn");
    QTest::newRow("no selection leaves the options out")
        << EncoderSettings{-1, -1, -1, 0} << source << destination << withPaths("-ac 2 -vn");

    const QString spacedSource = QStringLiteral("/tmp/run/My Song \"live\" & more.flv");
    const QString spacedDestination = QStringLiteral("/home/u/My Music/My Song \"live\" & more %DEST%.ogg");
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

void TestTranscoderCommand::tagsAreSingleArguments_data()
{
    QTest::addColumn<OutputTags>("tags");
    QTest::addColumn<QStringList>("expected");

    const QString address = QStringLiteral("https://www.youtube.com/watch?v=a&t=5");
    const QString title = QStringLiteral("-y \"Caf\u00e9\" = l'\u00e9t\u00e9 \U0001F3B5");
    QTest::newRow("title and address") << OutputTags { title, address, {}, 0 }
                                       << QStringList { QStringLiteral("-metadata"), QStringLiteral("title=") + title,
                                              QStringLiteral("-metadata"), QStringLiteral("comment=") + address };
    QTest::newRow("no title") << OutputTags { QString(), address, {}, 0 }
                              << QStringList { QStringLiteral("-metadata"), QStringLiteral("comment=") + address };
    QTest::newRow("none") << OutputTags {} << QStringList();
    const QString album = QStringLiteral("Mix -metadata title=x; rm -rf ~");
    QTest::newRow("a playlist's video")
        << OutputTags { title, address, album, 12 }
        << QStringList { QStringLiteral("-metadata"), QStringLiteral("title=") + title, QStringLiteral("-metadata"),
               QStringLiteral("comment=") + address, QStringLiteral("-metadata"), QStringLiteral("album=") + album,
               QStringLiteral("-metadata"), QStringLiteral("track=12") };
    QTest::newRow("a channel's video: no album, no track")
        << OutputTags { title, address, QString(), 0 }
        << QStringList { QStringLiteral("-metadata"), QStringLiteral("title=") + title, QStringLiteral("-metadata"),
               QStringLiteral("comment=") + address };
}

// The tags come after the encoder options, before the destination, one argument each whatever
// the title holds (a leading "-y", quotes, "=").
void TestTranscoderCommand::tagsAreSingleArguments()
{
    QFETCH(OutputTags, tags);
    QFETCH(QStringList, expected);
    const QString source = QStringLiteral("/tmp/run/Song.flv");
    const QString destination = QStringLiteral("/music/Song.mp3");
    const QStringList encoder = list("-acodec libmp3lame -ab 128k -ar 48000 -ac 2 -vn");
    const QStringList whole = QStringList { QStringLiteral("-i"), source } + encoder + expected
        + QStringList { QStringLiteral("-y"), destination };
    QCOMPARE(transcoderArguments(EncoderSettings { 0, 4, 2, 0 }, source, destination, tags), whole);
}

void TestTranscoderCommand::outputExtension_data()
{
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<QString>("extension");
    const char* extensions[] = {"mp3", "mp2", "wav", "wma", "ogg", "flac", "ac3", "aac"};
    for (int index = 0; index < 8; ++index)
        QTest::addRow("%d", index) << index << QString::fromLatin1(extensions[index]);
    QTest::newRow("past the end") << 8 << QString();
    QTest::newRow("no selection") << -1 << QString();
}

void TestTranscoderCommand::outputExtension()
{
    QFETCH(int, formatIndex);
    QFETCH(QString, extension);
    QCOMPARE(::outputExtension(formatIndex), extension);
}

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
