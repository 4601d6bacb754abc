// A row's stage in words: the status column's text for every stage, in the shipped English and
// German packs, and the English default for a key a pack lacks.

#include "core/joblist/rowstagetext.h"
#include "core/language/textlookup.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Path of a language pack that ships in the source tree: the name is the file's base, so "Deutsch"
// gives data/Langs/Deutsch.ini under the source directory the build passes in.
QString shippedPack(const QString& name)
{
    return QStringLiteral(QUAVERLY_SOURCE_DIR "/data/Langs/") + name + u".ini"_s;
}

} // namespace

// Each case checks rowStageText under three lookups: none chosen, the English pack and the German
// pack. The clock-time case also sets the default locale, and the last case writes a partial pack
// of its own.
class TestRowStageText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textOfEachStage_data();
    void textOfEachStage();
    void rateLimitWaitShowsTheLocalesClockTime_data();
    void rateLimitWaitShowsTheLocalesClockTime();
    void keysAPackLacksFallBackToEnglish();
};

void TestRowStageText::textOfEachStage_data()
{
    using Failure = RowStage::Failure;
    QTest::addColumn<RowStage>("stage");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");

    QTest::newRow("ready") << RowStage::ready() << u"Ready..."_s << u"Bereit..."_s;
    QTest::newRow("resolving") << RowStage::resolving() << u"Downloading..."_s << u"Wird heruntergeladen..."_s;
    QTest::newRow("waiting for a tools update")
        << RowStage::waitingForToolsUpdate() << u"Downloading..."_s << u"Wird heruntergeladen..."_s;
    QTest::newRow("waiting until the media may be fetched")
        << RowStage::waitingForMedia() << u"Downloading..."_s << u"Wird heruntergeladen..."_s;
    QTest::newRow("downloading, nothing counted yet")
        << RowStage::downloading() << u"Downloading..."_s << u"Wird heruntergeladen..."_s;
    // A total of 0 means the size is not known, so the cell shows 0% with no sizes, whatever has
    // come in. The next row shows the same plain 0% for a known size with nothing in yet.
    QTest::newRow("downloading, size unknown") << RowStage::downloading(RowProgress { 8000, 0 }) << u"0%"_s << u"0%"_s;
    QTest::newRow("downloading, nothing in") << RowStage::downloading(RowProgress { 0, 9000 }) << u"0%"_s << u"0%"_s;
    // Sizes count in units of 1024: 3000000 / 1048576 gives 2.86 MB, 10000000 / 1048576 gives 9.54
    // MB, and 3000000 of 10000000 gives 30%.
    QTest::newRow("downloading, partway") << RowStage::downloading(RowProgress { 3000000, 10000000 })
                                          << u"30% [ 2.86 MB / 9.54 MB ]"_s << u"30% [ 2.86 MB / 9.54 MB ]"_s;
    // Byte counts past 32 bits: 5000000000 / 1073741824 gives 4.66 GB, 6000000000 gives 5.59 GB,
    // and 5000000000 of 6000000000 shows as 83%.
    QTest::newRow("downloading, beyond 4 GiB") << RowStage::downloading(RowProgress { 5000000000, 6000000000 })
                                               << u"83% [ 4.66 GB / 5.59 GB ]"_s << u"83% [ 4.66 GB / 5.59 GB ]"_s;
    // At 100% the sizes are left out, and more bytes than announced shows 100% rather than more.
    QTest::newRow("downloading, all in") << RowStage::downloading(RowProgress { 8000, 8000 }) << u"100%"_s << u"100%"_s;
    QTest::newRow("downloading, more than announced")
        << RowStage::downloading(RowProgress { 8000, 4000 }) << u"100%"_s << u"100%"_s;
    QTest::newRow("converting, length unknown")
        << RowStage::converting() << u"Converting... Please wait..."_s << u"Wird konvertiert... Bitte warten..."_s;
    // The converting text stays the same when seconds are counted.
    QTest::newRow("converting, seconds counted")
        << RowStage::converting(RowProgress { 30, 600 }) << u"Converting... Please wait..."_s
        << u"Wird konvertiert... Bitte warten..."_s;
    QTest::newRow("completed") << RowStage::completed() << u"Completed!"_s << u"Fertig!"_s;
    QTest::newRow("stopped") << RowStage::stopped() << u"Stopped"_s << u"Abgebrochen"_s;
    // The cell text is the same for any file; the path passed here reaches only the tooltip.
    QTest::newRow("converted before, its file only in the tooltip")
        << RowStage::convertedBefore(u"/music/Song.mp3"_s) << u"Converted before"_s << u"Bereits konvertiert"_s;
    QTest::newRow("website not supported")
        << RowStage::failed(Failure::WebsiteNotSupported) << u"Error: Website not supported"_s
        << u"Fehler: Website wird nicht unterstützt"_s;
    QTest::newRow("cannot download, details only in the tooltip")
        << RowStage::failed(Failure::CannotDownload, u"HTTP 403"_s) << u"Error: Cannot download this video"_s
        << u"Fehler: Dieses Video kann nicht heruntergeladen werden"_s;
    QTest::newRow("output too small")
        << RowStage::failed(Failure::OutputTooSmall) << u"Error: Cannot download this video"_s
        << u"Fehler: Dieses Video kann nicht heruntergeladen werden"_s;
    // The transcoder's message follows the pack's error prefix untranslated, in both languages.
    QTest::newRow("transcoder failure in its own words")
        << RowStage::failed(Failure::TranscodeFailed, {}, u"Invalid data found when processing input"_s)
        << u"Error: Invalid data found when processing input"_s
        << u"Fehler: Invalid data found when processing input"_s;
}

void TestRowStageText::textOfEachStage()
{
    QFETCH(RowStage, stage);
    TextLookup texts;
    QTEST(rowStageText(stage, texts), "english"); // no pack chosen: the built-in English
    texts.setLanguageFile(shippedPack(u"English"_s));
    // The shipped English pack must give exactly the built-in text.
    QTEST(rowStageText(stage, texts), "english");
    texts.setLanguageFile(shippedPack(u"Deutsch"_s));
    QTEST(rowStageText(stage, texts), "german");
}

void TestRowStageText::rateLimitWaitShowsTheLocalesClockTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("24-hour clock") << u"de_DE"_s << u"Waiting: YouTube limits requests (until 14:05)"_s
                                   << u"Warten: YouTube begrenzt Anfragen (bis 14:05)"_s;
    QTest::newRow("12-hour clock") << u"en_US"_s << u"Waiting: YouTube limits requests (until 2:05 PM)"_s
                                   << u"Warten: YouTube begrenzt Anfragen (bis 2:05 PM)"_s;
}

// The wait ends at a clock time the user reads in the locale's short form, whatever the pack.
void TestRowStageText::rateLimitWaitShowsTheLocalesClockTime()
{
    QFETCH(QString, locale);
    // The default locale is saved first and restored before either QTEST, since a failing QTEST
    // returns at once and would leave the chosen locale set for the rows and tests after it.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // The seconds are dropped: 14:05:30 shows as 14:05 in de_DE and as 2:05 PM in en_US. The
    // German pack keeps PM because the time format follows the locale.
    const RowStage waiting = RowStage::waitingForRateLimit(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 30)));
    TextLookup texts;
    const QString builtIn = rowStageText(waiting, texts);
    texts.setLanguageFile(shippedPack(u"Deutsch"_s));
    const QString german = rowStageText(waiting, texts);
    QLocale::setDefault(before);
    QTEST(builtIn, "english");
    QTEST(german, "german");
}

void TestRowStageText::keysAPackLacksFallBackToEnglish()
{
    // A pack written on the spot that holds just two keys, so the third check finds its key
    // missing.
    QTemporaryDir folder;
    QFile pack(folder.filePath(QStringLiteral("Deutsch.ini")));
    QVERIFY(pack.open(QIODevice::WriteOnly));
    pack.write("[Language]\nsMex8=Fehler:\nsMex9=Fertig!\n");
    pack.close();
    TextLookup texts;
    texts.setLanguageFile(pack.fileName());
    QCOMPARE(rowStageText(RowStage::completed(), texts), QStringLiteral("Fertig!"));
    // The prefix comes from the pack and is followed by a space and the message.
    QCOMPARE(rowStageText(
                 RowStage::failed(RowStage::Failure::TranscodeFailed, {}, QStringLiteral("Unknown encoder")), texts),
        QStringLiteral("Fehler: Unknown encoder"));
    // This key is not in the pack, so the built-in English text is used.
    QCOMPARE(rowStageText(RowStage::stopped(), texts), QStringLiteral("Stopped"));
}

QTEST_GUILESS_MAIN(TestRowStageText)
#include "tst_rowstagetext.moc"
