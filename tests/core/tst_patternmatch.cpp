/*
 * Checks matchesPattern and firstCapture on the same subject and pattern per row. The rows fix the
 * matching rules: search anywhere in the subject, letter case ignored, "." crossing line breaks,
 * "^" only at the start of the whole subject, and a lazy group stopping at the nearest ending.
 * firstCapture gives an empty string when nothing matches, when the group number exceeds the
 * pattern's groups, or when the pattern does not compile.
 */
#include "core/platform/patternmatch.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPatternMatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesAndCaptures_data();
    void matchesAndCaptures();
};

void TestPatternMatch::matchesAndCaptures_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("capture");

    QTest::newRow("anywhere in the subject") << u"see http://www.youtube.com/x"_s << u"youtube"_s << 0 << true
                                             << u"youtube"_s;
    QTest::newRow("letter case ignored") << u"HTTP://WWW.YOUTUBE.COM/"_s << u"^http\\:\\/\\/www\\.youtube\\."_s << 0
                                         << true << u"HTTP://WWW.YOUTUBE."_s;
    QTest::newRow("caret only at the very start") << u"junk\nhttp://www.youtube.com/"_s << u"^http"_s << 0 << false
                                                  << QString();
    QTest::newRow("dot crosses line breaks") << u"<title>one\ntwo - YouTube</title>"_s
                                             << u"<title>(.+?)\\s\\-\\sYouTube<\\/title>"_s << 1 << true
                                             << u"one\ntwo"_s;
    // With two titles, "(.+?)" stops at the first " - YouTube</title>", capturing "A" rather than
    // running on into the second title.
    QTest::newRow("lazy group takes the nearest ending")
        << u"<title>A - YouTube</title><title>B - YouTube</title>"_s << u"<title>(.+?)\\s\\-\\sYouTube<\\/title>"_s
        << 1 << true << u"A"_s;
    QTest::newRow("no match gives empty") << u"<title>A- YouTube</title>"_s
                                          << u"<title>(.+?)\\s\\-\\sYouTube<\\/title>"_s << 1 << false << QString();
    // The match succeeds here, yet group 5 of a one-group pattern still yields empty.
    QTest::newRow("group beyond the pattern gives empty") << u"abc"_s << u"(b)"_s << 5 << true << QString();
    QTest::newRow("broken pattern counts as no match") << u"a(b"_s << u"a(b"_s << 0 << false << QString();
}

void TestPatternMatch::matchesAndCaptures()
{
    QFETCH(QString, subject);
    QFETCH(QString, pattern);
    QFETCH(int, group);
    QFETCH(bool, matches);
    QFETCH(QString, capture);

    QCOMPARE(matchesPattern(subject, pattern), matches);
    QCOMPARE(firstCapture(subject, pattern, group), capture);
}

QTEST_GUILESS_MAIN(TestPatternMatch)
#include "tst_patternmatch.moc"
