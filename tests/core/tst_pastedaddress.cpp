#include "core/joblist/pastedaddress.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPastedAddress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pastedAddress_data();
    void pastedAddress();
};

void TestPastedAddress::pastedAddress_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain") << u"http://www.youtube.com/watch?v=a"_s << u"http://www.youtube.com/watch?v=a"_s << true;
    QTest::newRow("blanks and line breaks trimmed")
        << u" \t\r\nwww.youtube.com/watch?v=a \r\n"_s << u"http://www.youtube.com/watch?v=a"_s << true;
    QTest::newRow("no www") << u"youtube.com/watch?v=a"_s << u"http://youtube.com/watch?v=a"_s << true;
    QTest::newRow("https in capitals keeps its scheme")
        << u"HTTPS://YouTube.com/watch?v=a"_s << u"HTTPS://YouTube.com/watch?v=a"_s << true;
    QTest::newRow("https www") << u"https://www.youtube.com/watch?v=a"_s << u"https://www.youtube.com/watch?v=a"_s
                               << true;
    QTest::newRow("ftp refused") << u"ftp://www.youtube.com/a"_s << u"http://ftp://www.youtube.com/a"_s << false;
    QTest::newRow("empty refused") << QString() << u"http://"_s << false;
    QTest::newRow("other site refused") << u"http://www.example.com/youtube.com"_s
                                        << u"http://www.example.com/youtube.com"_s << false;
    QTest::newRow("other subdomain refused")
        << u"http://m.youtube.com/watch?v=a"_s << u"http://m.youtube.com/watch?v=a"_s << false;
    QTest::newRow("label without a dot refused") << u"http://www.youtubers/x"_s << u"http://www.youtubers/x"_s << false;
    // Only the ends are trimmed, so the inner line break stays and the whole text is accepted as
    // one address.
    QTest::newRow("two lines stay one text") << u"http://www.youtube.com/a\nhttp://www.youtube.com/b"_s
                                             << u"http://www.youtube.com/a\nhttp://www.youtube.com/b"_s << true;
    // Starts like the service, names another host: the user part has no place in a page address.
    QTest::newRow("user part before another host refused")
        << u"http://youtube.com@127.0.0.1:18731/page"_s << u"http://youtube.com@127.0.0.1:18731/page"_s << false;
    QTest::newRow("user and password refused")
        << u"https://www.youtube.com:x@evil.example/"_s << u"https://www.youtube.com:x@evil.example/"_s << false;
    QTest::newRow("user part naming the service refused")
        << u"http://youtube.com.x@youtube.com/watch"_s << u"http://youtube.com.x@youtube.com/watch"_s << false;
    // Only the service's own hosts: how a host begins says nothing about whose it is.
    QTest::newRow("service name before another domain refused") << u"http://www.youtube.evil.example/watch?v=a"_s
                                                                << u"http://www.youtube.evil.example/watch?v=a"_s << false;
    QTest::newRow("service domain as a subdomain of another refused")
        << u"youtube.com.attacker.test/watch?v=a"_s << u"http://youtube.com.attacker.test/watch?v=a"_s << false;
    QTest::newRow("country domain followed by another refused")
        << u"https://www.youtube.co.uk.example/watch?v=a"_s << u"https://www.youtube.co.uk.example/watch?v=a"_s << false;
    // The host must match exactly, so a trailing dot is refused.
    QTest::newRow("host ending in a dot refused")
        << u"http://www.youtube.com./watch?v=a"_s << u"http://www.youtube.com./watch?v=a"_s << false;
    QTest::newRow("country domain kept") << u"www.youtube.de/watch?v=a"_s << u"http://www.youtube.de/watch?v=a"_s
                                         << true;
    QTest::newRow("two-part country domain kept")
        << u"https://youtube.co.uk/watch?v=a"_s << u"https://youtube.co.uk/watch?v=a"_s << true;
    QTest::newRow("port kept") << u"http://www.youtube.com:80/watch?v=a"_s << u"http://www.youtube.com:80/watch?v=a"_s
                               << true;
}

void TestPastedAddress::pastedAddress()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    // The acceptance check takes the expected address, not the result, but only runs once this
    // compare has passed, since a failing QCOMPARE returns from the test.
    QCOMPARE(normalizePastedAddress(clipboard), address);
    QCOMPARE(isVideoServiceAddress(address), accepted);
}

QTEST_GUILESS_MAIN(TestPastedAddress)
#include "tst_pastedaddress.moc"
