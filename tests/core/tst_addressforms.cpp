// The address forms people copy (share buttons, Shorts, mobile and music pages), the look-alikes
// that must never become a video address, and the splitting of a pasted list.

#include "core/joblist/addressforms.h"
#include "core/joblist/pastedaddress.h"

#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// Data-driven tests: each _data function fills a table, and Qt Test runs the matching test
// function once per row.
class TestAddressForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sharedFormsBecomeTheWatchAddress_data();
    void sharedFormsBecomeTheWatchAddress();
    void otherTextsStayAsTheyAre_data();
    void otherTextsStayAsTheyAre();
    void videoIdOfEveryForm_data();
    void videoIdOfEveryForm();
    void splitsAList_data();
    void splitsAList();
};

void TestAddressForms::sharedFormsBecomeTheWatchAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");

    // Every row of this table must turn into this same desktop watch address, with the tracking
    // parameters gone.
    const QString watch = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
    // Each form with every combination of scheme and "www.", bare and with tracking parameters.
    const QStringList forms { u"youtu.be/dQw4w9WgXcQ"_s, u"youtube.com/shorts/dQw4w9WgXcQ"_s,
        u"youtube.com/live/dQw4w9WgXcQ"_s, u"youtube.com/embed/dQw4w9WgXcQ"_s, u"youtube-nocookie.com/embed/dQw4w9WgXcQ"_s };
    // The last prefix is in capitals, so the scheme and host must be matched whatever their letter
    // case.
    const QStringList prefixes { u""_s, u"www."_s, u"http://"_s, u"https://"_s, u"http://www."_s, u"HTTPS://WWW."_s };
    for (const QString& form : forms) {
        for (const QString& prefix : prefixes) {
            QTest::addRow("%s%s", qPrintable(prefix), qPrintable(form)) << prefix + form << watch;
            QTest::addRow("%s%s?si=...", qPrintable(prefix), qPrintable(form))
                << prefix + form + u"?si=Xy12_ab-Cd&feature=shared&pp=ygUE"_s << watch;
        }
    }
    for (const QString& host : { u"m.youtube.com"_s, u"music.youtube.com"_s }) {
        for (const QString& scheme : { u""_s, u"http://"_s, u"https://"_s }) {
            QTest::addRow("%s%s", qPrintable(scheme), qPrintable(host))
                << scheme + host + u"/watch?v=dQw4w9WgXcQ"_s << watch;
            QTest::addRow("%s%s with a list", qPrintable(scheme), qPrintable(host))
                << scheme + host + u"/watch?v=dQw4w9WgXcQ&list=PL123&index=4&si=abc"_s << watch;
        }
    }

    // Only t survives the trimming, and it is appended after v wherever it stood in the pasted
    // query.
    QTest::newRow("start time kept, tracking dropped")
        << u"https://youtu.be/dQw4w9WgXcQ?si=abc&t=42"_s << watch + u"&t=42"_s;
    QTest::newRow("start time in minutes and seconds")
        << u"m.youtube.com/watch?list=PL1&v=dQw4w9WgXcQ&t=1m30s"_s << watch + u"&t=1m30s"_s;
    QTest::newRow("trailing slash") << u"https://www.youtube.com/shorts/dQw4w9WgXcQ/"_s << watch;
    QTest::newRow("host in capitals") << u"HTTPS://YOUTU.BE/dQw4w9WgXcQ"_s << watch;
    QTest::newRow("fragment dropped") << u"youtu.be/dQw4w9WgXcQ#comments"_s << watch;
}

// Besides matching exactly, the result must pass the program's video-address check once it is
// normalised as a paste would be, so every canonical form is one the rest of the program accepts.
void TestAddressForms::sharedFormsBecomeTheWatchAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    QCOMPARE(canonicalVideoAddress(text), canonical);
    QVERIFY(isVideoServiceAddress(normalizePastedAddress(canonicalVideoAddress(text))));
}

void TestAddressForms::otherTextsStayAsTheyAre_data()
{
    QTest::addColumn<QString>("text");

    // Look-alikes: the service's names elsewhere in the address must not make it one of its pages.
    QTest::newRow("youtu.be as a subdomain") << u"youtu.be.example.net/dQw4w9WgXcQ"_s;
    QTest::newRow("youtu.be as a subdomain, with scheme") << u"https://youtu.be.example.net/dQw4w9WgXcQ"_s;
    QTest::newRow("longer host ending in youtu.be") << u"notyoutu.be/dQw4w9WgXcQ"_s;
    QTest::newRow("youtu.be in the path") << u"example.net/youtu.be/dQw4w9WgXcQ"_s;
    QTest::newRow("youtube.com as a user name") << u"youtube.com@example.net/watch?v=dQw4w9WgXcQ"_s;
    QTest::newRow("youtu.be as a user name") << u"https://youtu.be@example.net/dQw4w9WgXcQ"_s;
    QTest::newRow("shorts on another site") << u"https://example.net/shorts/dQw4w9WgXcQ"_s;
    QTest::newRow("music host as a subdomain") << u"music.youtube.com.example.net/watch?v=dQw4w9WgXcQ"_s;
    QTest::newRow("privacy host as a subdomain") << u"youtube-nocookie.com.example.net/embed/dQw4w9WgXcQ"_s;
    QTest::newRow("privacy host watch page") << u"https://www.youtube-nocookie.com/watch?v=dQw4w9WgXcQ"_s;
    // A port, or a scheme other than http or https, keeps the text unchanged even on the real
    // short-link host.
    QTest::newRow("a port") << u"http://youtu.be:8080/dQw4w9WgXcQ"_s;
    QTest::newRow("another scheme") << u"ftp://youtu.be/dQw4w9WgXcQ"_s;
    // The desktop address is already the one the program uses, tracking and all.
    QTest::newRow("desktop watch address") << u"http://www.youtube.com/watch?v=dQw4w9WgXcQ&si=x"_s;
    QTest::newRow("desktop without www") << u"youtube.com/watch?v=a"_s;
    // A slash after watch already makes a desktop address that is left as given.
    QTest::newRow("desktop with a trailing slash") << u"https://www.youtube.com/watch/?v=a"_s;
    // Not a video of these forms.
    QTest::newRow("youtu.be without an id") << u"https://youtu.be/"_s;
    QTest::newRow("youtu.be with a deeper path") << u"https://youtu.be/a/b"_s;
    QTest::newRow("mobile watch without v") << u"https://m.youtube.com/watch?list=PL1"_s;
    QTest::newRow("mobile channel page") << u"https://m.youtube.com/@someone"_s;
    QTest::newRow("shorts without an id") << u"youtube.com/shorts/"_s;
    // An id holding an escaped quote is not taken as an id, so the text comes back untouched.
    QTest::newRow("id with other characters") << u"youtu.be/abc%22def"_s;
    // Empty text and plain words pass through as they are.
    QTest::newRow("empty") << QString();
    QTest::newRow("plain words") << u"nonsense"_s;
}

// In this table, each row's expected result is its own input.
void TestAddressForms::otherTextsStayAsTheyAre()
{
    QFETCH(QString, text);
    QCOMPARE(canonicalVideoAddress(text), text);
}

// The id a page address names, whichever form it has: what the resolver's error lines name a
// page by, and what the other forms become a watch address with.
void TestAddressForms::videoIdOfEveryForm_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("id");

    QTest::newRow("desktop watch") << u"http://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42"_s << u"dQw4w9WgXcQ"_s;
    QTest::newRow("v after other parameters") << u"https://m.youtube.com/watch?list=PL1&v=abc"_s << u"abc"_s;
    QTest::newRow("music") << u"https://music.youtube.com/watch?v=abc"_s << u"abc"_s;
    QTest::newRow("youtu.be") << u"https://youtu.be/abc?si=x"_s << u"abc"_s;
    QTest::newRow("youtu.be, trailing slash") << u"https://www.youtu.be/abc/"_s << u"abc"_s;
    QTest::newRow("shorts") << u"https://www.youtube.com/shorts/abc"_s << u"abc"_s;
    QTest::newRow("live") << u"https://youtube.com/live/abc/"_s << u"abc"_s;
    QTest::newRow("embed") << u"https://www.youtube.com/embed/abc"_s << u"abc"_s;
    // A country host such as youtube.de still gives the id from v.
    QTest::newRow("another country's host") << u"http://www.youtube.de/watch?v=abc"_s << u"abc"_s;
    // The percent-escape is decoded and the id is returned as it stands, whereas the same id
    // leaves canonicalVideoAddress's text unchanged.
    QTest::newRow("id not checked") << u"https://youtu.be/abc%22def"_s << u"abc\"def"_s;
    // An empty QString means no id: a watch page without v, a path one level too deep, a bare
    // shorts path, a channel page or another site.
    QTest::newRow("watch without v") << u"https://www.youtube.com/watch?list=PL1"_s << QString();
    QTest::newRow("youtu.be with a deeper path") << u"https://youtu.be/a/b"_s << QString();
    QTest::newRow("shorts without an id") << u"https://youtube.com/shorts/"_s << QString();
    QTest::newRow("channel page") << u"https://www.youtube.com/@someone"_s << QString();
    QTest::newRow("a media file") << u"http://127.0.0.1:8080/media/gone.m4a"_s << QString();
    // The privacy host has an id only in its embed player; its watch page gives none, in line with
    // the look-alike row that leaves such a page as it is.
    QTest::newRow("privacy-enhanced player") << u"https://www.youtube-nocookie.com/embed/abc"_s << u"abc"_s;
    QTest::newRow("privacy-enhanced host, no player")
        << u"https://youtube-nocookie.com/watch?v=abc"_s << QString();
}

void TestAddressForms::videoIdOfEveryForm()
{
    QFETCH(QString, address);
    // QTEST fetches the id column itself and compares it with the result.
    QTEST(videoIdOf(QUrl(address)), "id");
}

void TestAddressForms::splitsAList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");

    // The blanks around the lone address and the CR LF after it are trimmed away.
    QTest::newRow("one address") << u"  youtu.be/a \r\n"_s << QStringList { u"youtu.be/a"_s };
    QTest::newRow("lines of a text file") << u"youtu.be/a\r\nyoutu.be/b\n\nyoutu.be/c\n"_s
                                          << QStringList { u"youtu.be/a"_s, u"youtu.be/b"_s, u"youtu.be/c"_s };
    // Commas and whitespace both separate pieces, and the empty pieces between consecutive
    // separators are dropped, so the trailing " , ," adds nothing.
    QTest::newRow("blanks, tabs and commas")
        << u"youtu.be/a youtu.be/b,youtu.be/c,\tyoutu.be/d , ,"_s
        << QStringList { u"youtu.be/a"_s, u"youtu.be/b"_s, u"youtu.be/c"_s, u"youtu.be/d"_s };
    // A no-break space and the control character U+0001 separate pieces too.
    QTest::newRow("non-breaking space and control characters")
        << u"youtu.be/a\u00a0youtu.be/b\x01youtu.be/c"_s
        << QStringList { u"youtu.be/a"_s, u"youtu.be/b"_s, u"youtu.be/c"_s };
    // Text made only of separators, or no text at all, gives an empty list rather than one empty
    // piece.
    QTest::newRow("only separators") << u" ,\n\t"_s << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestAddressForms::splitsAList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(splitAddressList(text), pieces);
}

// QTEST_GUILESS_MAIN runs the tests under a core application, without widgets.
QTEST_GUILESS_MAIN(TestAddressForms)
#include "tst_addressforms.moc"
