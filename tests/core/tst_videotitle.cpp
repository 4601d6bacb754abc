/*
 * Checks two title helpers with Qt data-driven tests. cleanVideoTitle strips a fixed set of
 * punctuation and some entities. videoTitleFromPage pulls a cleaned title out of a fetched page
 * body, or gives an empty result when there is no page. Each _data slot fills a table, and its
 * paired slot fetches one row at a time and compares.
 */
#include "core/joblist/videotitle.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestVideoTitle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleaning_data();
    void cleaning();
    void titleFromPage_data();
    void titleFromPage();
};

void TestVideoTitle::cleaning_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cleaned");

    // Only the ampersand and semicolon go, so the entity's name stays as a word.
    QTest::newRow("ampersand entity keeps its name") << u"Tom &amp; Jerry"_s << u"Tom amp Jerry"_s;
    QTest::newRow("apostrophe entity vanishes") << u"Don&#39;t Stop"_s << u"Dont Stop"_s;
    QTest::newRow("slash, colon, question mark") << u"AC/DC: Live?"_s << u"ACDC Live"_s;
    QTest::newRow("quote entity in any case") << u"&QUOT;Hi&quot;"_s << u"Hi"_s;
    // The bare "#39" between m and n is removed too, so "m#39n" becomes "mn".
    QTest::newRow("every listed character") << u"a`b\\c+d}e{f!g,h;i'j@k\"l|m#39n"_s << u"abcdefghijklmn"_s;
    QTest::newRow("other entities keep their names") << u"1 &lt; 2 &gt; 0"_s << u"1 lt 2 gt 0"_s;
    // Spaces, asterisks, angle brackets and non-ASCII letters pass through, including leading and
    // trailing white space.
    QTest::newRow("nothing else changes") << u"  *<Caf\u00e9>* \u266b  "_s << u"  *<Caf\u00e9>* \u266b  "_s;
}

void TestVideoTitle::cleaning()
{
    QFETCH(QString, title);
    QFETCH(QString, cleaned);
    QCOMPARE(cleanVideoTitle(title), cleaned);
}

void TestVideoTitle::titleFromPage_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");

    // "(no page)" stands for the fetch's failure, which is no title.
    QTest::newRow("empty body") << QByteArray() << u"(no page)"_s;
    // Any text is a real title, even one that matches a failure marker; only an empty result means
    // failure.
    QTest::newRow("a video titled like the old failure marker")
        << QByteArray("<title>NO_CONNECTION - YouTube</title>") << u"NO_CONNECTION"_s;
    QTest::newRow("page") << QByteArray("<html><head><title>Tom &amp; Jerry - YouTube</title></head></html>")
                          << u"Tom amp Jerry"_s;
    // The bytes are read as UTF-8 even though the meta tag declares iso-8859-1.
    QTest::newRow("utf-8 whatever the page declares")
        << QByteArray("<meta charset=\"iso-8859-1\"><title>Caf\xc3\xa9 \xe2\x99\xab - YouTube</title>")
        << u"Caf\u00e9 \u266b"_s;
    QTest::newRow("service name in other case, line break in title")
        << QByteArray("<TITLE>Part 1\nPart 2 - youtube</TITLE>") << u"Part 1\nPart 2"_s;
    // The suffix is cut only after white space and a hyphen; without the space, the fallback title
    // comes back.
    QTest::newRow("no white space before the hyphen")
        << QByteArray("<title>Song- YouTube</title>") << u"Unknown Video Title"_s;
    QTest::newRow("no title element") << QByteArray("<html>nothing here</html>") << u"Unknown Video Title"_s;
    QTest::newRow("consent page") << QByteArray("<html><head><title>Before you continue to YouTube</title></head>"
                                                "<form action=\"https://consent.youtube.com/save\"></form></html>")
                                  << u"Unknown Video Title"_s;
    QTest::newRow("sign-in page") << QByteArray("<title>Sign in - Google Accounts</title>") << u"Unknown Video Title"_s;
    // "?!?" cleans to nothing, which counts as no title.
    QTest::newRow("empty after cleaning") << QByteArray("<title>?!? - YouTube</title>") << u"Unknown Video Title"_s;
    QTest::newRow("a title of a megabyte is cut to a thousand characters")
        << "<title>" + QByteArray(1000 * 1000, 'z') + " - YouTube</title>" << QString(1000, u'z');
}

void TestVideoTitle::titleFromPage()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    // value_or turns an empty result into "(no page)", so a missing page compares as a string; an
    // unusable page still gives a value, the fallback text.
    QCOMPARE(videoTitleFromPage(body).value_or(u"(no page)"_s), title);
}

QTEST_GUILESS_MAIN(TestVideoTitle)
#include "tst_videotitle.moc"
