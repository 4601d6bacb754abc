/*
 * Table-driven tests for text helpers that parse log text. They convert time text to seconds, cut
 * text between two markers, take the last lines of a text and format byte counts. Each _data
 * function supplies rows that Qt Test feeds to its paired test one row at a time. The byte-size
 * tests set the default QLocale before checking, because the decimal separator comes from it.
 */
#include "core/platform/texthelpers.h"

#include <QLocale>
#include <QTest>

#include <stdexcept>

class TestTextHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timeTextToSeconds_data();
    void timeTextToSeconds();
    void timeTextToSecondsRejectsMalformedText_data();
    void timeTextToSecondsRejectsMalformedText();
    void textBetween_data();
    void textBetween();
    void lastLines_data();
    void lastLines();
    void formatByteSize_data();
    void formatByteSize();
    void formatByteSizeUsesTheLocaleDecimalSeparator();
};

void TestTextHelpers::timeTextToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    // 3 * 60 + 25 = 205.
    QTest::newRow("minutes and seconds") << u"00:03:25"_qs << 205;
    QTest::newRow("one hour") << u"01:00:00"_qs << 3600;
    // The fraction is dropped, not rounded, so .99 still gives 205.
    QTest::newRow("fraction dropped") << u"00:03:25.99"_qs << 205;
    // Empty text gives 0 rather than throwing, unlike the two-field text below.
    QTest::newRow("empty") << QString() << 0;
    // 0 * 3600 + 1 * 60 + 2 = 62, with the blanks around each field ignored.
    QTest::newRow("blanks separate fields") << u" 00 : 01 : 02 "_qs << 62;
    // Only the first three fields count, so the 99 in a fourth field has no effect.
    QTest::newRow("fields after the third ignored") << u"00:00:07:99"_qs << 7;
    // 10 * 3600 + 20 * 60 + 30 = 37230.
    QTest::newRow("long media") << u"10:20:30"_qs << 37230;
}

void TestTextHelpers::timeTextToSeconds()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(::timeTextToSeconds(text), seconds);
}

void TestTextHelpers::timeTextToSecondsRejectsMalformedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("two fields") << u"03:25"_qs;
    QTest::newRow("not available") << u"N/A"_qs;
    QTest::newRow("letters in a field") << u"00:xx:25"_qs;
    // Text from a log that also carries the media's own tags: never an overflow.
    QTest::newRow("hours beyond an int of seconds") << u"999999:00:00.00"_qs;
    // The hour count alone fits an int, but times 3600 it does not.
    QTest::newRow("largest int hours") << u"2147483647:00:00"_qs;
    // Exponent, infinity and NaN forms can parse as numbers but must still be rejected.
    QTest::newRow("seconds in exponent form") << u"00:00:1e10"_qs;
    QTest::newRow("seconds infinite") << u"00:00:inf"_qs;
    QTest::newRow("seconds not a number") << u"00:00:nan"_qs;
    QTest::newRow("most negative") << u"-2147483648:-2147483648:-1e11"_qs;
}

void TestTextHelpers::timeTextToSecondsRejectsMalformedText()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::timeTextToSeconds(text));
}

void TestTextHelpers::textBetween_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("expected");
    const QString duration = u"Duration: "_qs;
    const QString comma = u", "_qs;
    // The result is the text after the first start marker up to the next end marker: 00:03:25.12.
    QTest::newRow("duration line") << u"  Duration: 00:03:25.12, start: 0.000000"_qs << duration << comma
                                   << u"00:03:25.12"_qs;
    QTest::newRow("start marker at the beginning") << u"Duration: 1, x"_qs << duration << comma << u"1"_qs;
    QTest::newRow("no start marker") << u"Input #0, mov"_qs << duration << comma << QString();
    // The comma before the start marker does not count; the end marker must follow the start.
    QTest::newRow("no end marker after start") << u"a, Duration: 00:01:00"_qs << duration << comma << QString();
    // With nothing between the markers, the result is empty text.
    QTest::newRow("adjacent markers") << u"Duration: , start"_qs << duration << comma << QString();
    // The search for the end starts after the first start marker, so the second start marker stays
    // inside the result.
    QTest::newRow("only the first start marker counts")
        << u"Duration: 1 Duration: 2, x"_qs << duration << comma << u"1 Duration: 2"_qs;
    QTest::newRow("case-sensitive") << u"duration: 1, x"_qs << duration << comma << QString();
    QTest::newRow("time report") << u"size=1kB time=00:01:23.45 bitrate= 1.1kbits/s"_qs << u"time="_qs
                                 << u" bitrate="_qs << u"00:01:23.45"_qs;
}

void TestTextHelpers::textBetween()
{
    QFETCH(QString, source);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, expected);
    QCOMPARE(::textBetween(source, start, end), expected);
}

void TestTextHelpers::lastLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // The lines come back newest first, each ended with CRLF. With count 3 out of four lines, a is
    // left out.
    QTest::newRow("four lines") << u"a\r\nb\r\nc\r\nd"_qs << 3 << u"d\r\nc\r\nb\r\n"_qs;
    QTest::newRow("two lines") << u"a\r\nb"_qs << 3 << u"b\r\n"_qs;
    // The first line is never returned, so one line alone gives nothing.
    QTest::newRow("single line") << u"a"_qs << 3 << QString();
    QTest::newRow("empty") << QString() << 3 << QString();
    // Lone CR and lone LF both end a line, and every returned line is ended with CRLF.
    QTest::newRow("lone CR and LF") << u"head\nx=1\rx=2\rx=3\r"_qs << 3 << u"x=3\r\nx=2\r\nx=1\r\n"_qs;
    QTest::newRow("first line never included") << u"a\nb\nc"_qs << 10 << u"c\r\nb\r\n"_qs;
    // A count of 0 is treated as at least one line.
    QTest::newRow("count zero still gives one") << u"a\nb\nc"_qs << 0 << u"c\r\n"_qs;
}

void TestTextHelpers::lastLines()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(::lastLines(text, count), expected);
}

void TestTextHelpers::formatByteSize_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("expected");
    // Exactly 1024 bytes stays in bytes; one more byte moves to KB.
    QTest::newRow("1024") << qint64(1024) << u"1024 bytes"_qs;
    // 1025 / 1024 = 1.001, which rounds to 1 and is shown without decimals.
    QTest::newRow("1025") << qint64(1025) << u"1 KB"_qs;
    // 1536 / 1024 = 1.5. Trailing zeros are dropped, so this is 1.5 rather than 1.50.
    QTest::newRow("1536") << qint64(1536) << u"1.5 KB"_qs;
    QTest::newRow("1048576") << qint64(1048576) << u"1024 KB"_qs;
    QTest::newRow("1048577") << qint64(1048577) << u"1 MB"_qs;
    // 3000000 / 1048576 = 2.861, rounded to two decimals.
    QTest::newRow("3000000") << qint64(3000000) << u"2.86 MB"_qs;
    // 5000000 / 1048576 = 4.768, which rounds up to 4.77.
    QTest::newRow("5000000") << qint64(5000000) << u"4.77 MB"_qs;
    QTest::newRow("10000000") << qint64(10000000) << u"9.54 MB"_qs;
    QTest::newRow("1073741824") << qint64(1073741824) << u"1024 MB"_qs;
    QTest::newRow("1073741825") << qint64(1073741825) << u"1 GB"_qs;
    // qint64(6) comes first, so 6 * 1073741824 = 6442450944 is computed in 64 bits.
    QTest::newRow("beyond 32 bits") << qint64(6) * 1073741824 << u"6 GB"_qs;
}

void TestTextHelpers::formatByteSize()
{
    QFETCH(qint64, count);
    QFETCH(QString, expected);
    // The C locale fixes the decimal separator as a point for these rows.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(::formatByteSize(count), expected);
}

void TestTextHelpers::formatByteSizeUsesTheLocaleDecimalSeparator()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German uses a comma as its decimal separator. Whole numbers such as 1024 KB have no
    // separator to change.
    QCOMPARE(::formatByteSize(5000000), u"4,77 MB"_qs);
    QCOMPARE(::formatByteSize(1048576), u"1024 KB"_qs);
    // Restoring the C locale keeps the German default from leaking into later tests.
    QLocale::setDefault(QLocale::c());
}

QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
