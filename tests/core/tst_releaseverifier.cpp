/*
 * Checks two helpers of the release verifier: which key fingerprint is trusted, and how a SHA-256
 * is found in checksum text, either for one named file or as the only hash present.
 */
#include "core/tools/releaseverifier.h"

#include <QTest>

// What the release checks read: the trusted key and the forms checksum files come in.
class TestReleaseVerifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trustsYtDlpsReleaseKeyOnly();
    void checksumLines_data();
    void checksumLines();
};

void TestReleaseVerifier::trustsYtDlpsReleaseKeyOnly()
{
    QVERIFY(isTrustedReleaseKey(QStringLiteral("AC0C BBE6 848D 6A87 3464 AF4E 57CF 6593 3B5A 7581")));
    // Only the first group differs from the trusted fingerprint above, so a near match must still
    // be refused.
    QVERIFY(!isTrustedReleaseKey(QStringLiteral("0000 BBE6 848D 6A87 3464 AF4E 57CF 6593 3B5A 7581")));
}

void TestReleaseVerifier::checksumLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("single");
    const QByteArray hash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789ABCDEF";
    // Both expected results are lower case even though the last group of the hash is upper case,
    // so both helpers give lower-case hashes.
    const QString lower = QString::fromLatin1(hash).toLower();
    QTest::newRow("sha256sum text mode") << hash + "  yt-dlp_linux\n" << lower << lower;
    QTest::newRow("sha256sum binary mode") << hash + " *yt-dlp_linux\n" << lower << lower;
    // The name must match the whole file field: a listing for a longer name gives no per-file
    // hash, though the lone hash is still found.
    QTest::newRow("another file only") << hash + "  yt-dlp_linux.zip\n" << QString() << lower;
    QTest::newRow("windows form") << "Algorithm : SHA256\r\nHash      : " + hash.toUpper() + "\r\nPath : x.zip\r\n"
                                  << QString() << lower;
    // Eight hex digits are too short for SHA-256, so both helpers give an empty string.
    QTest::newRow("short hash") << QByteArray("0123abcd  yt-dlp_linux\n") << QString() << QString();
}

void TestReleaseVerifier::checksumLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, listed);
    QFETCH(QString, single);
    QCOMPARE(checksumFor(text, QStringLiteral("yt-dlp_linux")), listed);
    QCOMPARE(singleChecksum(text), single);
}

QTEST_GUILESS_MAIN(TestReleaseVerifier)
#include "tst_releaseverifier.moc"
