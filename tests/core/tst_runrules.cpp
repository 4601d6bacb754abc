// The small rules of a batch row: the file name a title gives, and how a transcoded row ends.

#include "core/history/outputname.h"
#include "core/run/rowoutcome.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test feeds outputBaseName or decideRowOutcome one data row and compares the whole result.
class TestRunRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void baseNameFromTitle_data();
    void baseNameFromTitle();
    void longTitlesFitOneName_data();
    void longTitlesFitOneName();
    void windowsNames_data();
    void windowsNames();
    void rowOutcome_data();
    void rowOutcome();
};

void TestRunRules::baseNameFromTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("baseName");

    QTest::newRow("plain") << QStringLiteral("Tom amp Jerry") << QStringLiteral("Tom amp Jerry");
    // Each % is taken out and nothing is put in its place; the spaces around it stay.
    QTest::newRow("percent signs taken out")
        << QStringLiteral("100% Pure %20 Fun%") << QStringLiteral("100 Pure 20 Fun");
    // Characters a shell would read stay as they are.
    QTest::newRow("shell text kept, it is only a name")
        << QStringLiteral("$(touch X) `id` a;b|c&d") << QStringLiteral("$(touch X) `id` a;b|c&d");
    QTest::newRow("quotes kept") << QStringLiteral("He said \"hi\" 'there'")
                                 << QStringLiteral("He said \"hi\" 'there'");
    QTest::newRow("dots alone") << QStringLiteral("..") << QStringLiteral("__");
    // Slashes become _ and leading dots become _, while dots inside the name stay: ../../x gives
    // ___.._x.
    QTest::newRow("path separators") << QStringLiteral("../../x") << QStringLiteral("___.._x");
    QTest::newRow("backslash") << QStringLiteral("..\\..\\x") << QStringLiteral("___.._x");
    // A name must show as what it is: never hidden, never empty, never reordered.
    QTest::newRow("leading dots would hide it") << QStringLiteral(".hidden.song") << QStringLiteral("_hidden.song");
    // With nothing left once the percent signs go, a fixed title is used.
    QTest::newRow("only percent signs") << QStringLiteral("%%%") << QStringLiteral("Unknown Video Title");
    QTest::newRow("right-to-left override") << QStringLiteral("Song\u202Egpj.exe") << QStringLiteral("Song_gpj.exe");
    QTest::newRow("other bidi controls") << QStringLiteral("a\u200Eb\u2067c\u061Cd") << QStringLiteral("a_b_c_d");
    // CR and LF each become their own _.
    QTest::newRow("line break and tab") << QStringLiteral("first\r\nsecond\tthird")
                                        << QStringLiteral("first__second_third");
    // DEL, U+0085 and U+0001 each become _.
    QTest::newRow("other control characters")
        << QStringLiteral("a") + QChar(0x7f) + QChar(0x85) + QChar(0x01) + u'b' << QStringLiteral("a___b");
    // Letters and emoji outside ASCII pass through unchanged.
    QTest::newRow("letters of any script") << QStringLiteral("Ünïcödé 日本語 😀") << QStringLiteral("Ünïcödé 日本語 😀");
}

void TestRunRules::baseNameFromTitle()
{
    QFETCH(QString, title);
    // Posix rules are named here; the long-title test uses the default instead.
    QTEST(outputBaseName(title, OutputNameRules::Posix), "baseName");
}

void TestRunRules::windowsNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("baseName");
    // Each character Windows refuses in a name becomes _.
    QTest::newRow("characters Windows refuses")
        << QStringLiteral("a<b>c:d\"e|f?g*h") << QStringLiteral("a_b_c_d_e_f_g_h");
    // Trailing dots and spaces go, however they mix.
    QTest::newRow("trailing dots and spaces") << QStringLiteral("Song. . ") << QStringLiteral("Song");
    // A device name in any case gets a _ in front, also when an extension follows.
    QTest::newRow("device name") << QStringLiteral("con") << QStringLiteral("_con");
    QTest::newRow("device name with a dot") << QStringLiteral("LPT1.live") << QStringLiteral("_LPT1.live");
    // Only a whole device name counts: CON at the start of a longer name stays.
    QTest::newRow("device name inside a longer name") << QStringLiteral("CONCERT") << QStringLiteral("CONCERT");
    // Three dots give ___ rather than an empty name.
    QTest::newRow("nothing left") << QStringLiteral("...") << QStringLiteral("___");
}

void TestRunRules::windowsNames()
{
    QFETCH(QString, title);
    QTEST(outputBaseName(title, OutputNameRules::Windows), "baseName");
}

// 255 bytes is the name limit; the longest extension added is ".flac" (5 bytes).
void TestRunRules::longTitlesFitOneName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("baseName");

    // 300 one-byte letters are cut to 250, leaving 5 bytes for .flac within 255.
    QTest::newRow("300 ASCII letters") << QString(300, u'a') << QString(250, u'a');
    // é takes two bytes in UTF-8, so 125 fit in 250.
    QTest::newRow("two-byte letters") << QString(300, u'é') << QString(125, u'é');
    // Each emoji is four bytes: 62 take 248, a 63rd would reach 252, and no emoji is cut in half.
    QTest::newRow("four-byte emoji not split")
        << QString(QStringLiteral("😀")).repeated(100) << QString(QStringLiteral("😀")).repeated(62);
    QTest::newRow("exactly at the limit") << QString(250, u'b') << QString(250, u'b');
    // Percent signs go before the length is measured, so 250 letters remain in full.
    QTest::newRow("percent signs do not count") << QString(250, u'c') + QString(50, u'%') << QString(250, u'c');
}

void TestRunRules::longTitlesFitOneName()
{
    QFETCH(QString, title);
    QFETCH(QString, baseName);
    QCOMPARE(outputBaseName(title), baseName);

    // And the file system takes it, with the longest extension.
    QTemporaryDir folder;
    QFile file(folder.filePath(baseName + QStringLiteral(".flac")));
    // The error string is printed when the file system refuses the name.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

void TestRunRules::rowOutcome_data()
{
    QTest::addColumn<bool>("stopRequested");
    QTest::addColumn<QString>("transcodeError");
    QTest::addColumn<qint64>("outputSize");
    QTest::addColumn<RowStage>("outcome");

    const RowStage tooSmall = RowStage::failed(RowStage::Failure::OutputTooSmall);
    // Only more than 5000 bytes completes; exactly 5000 fails as too small.
    QTest::newRow("5001 bytes complete") << false << QString() << qint64(5001) << RowStage::completed();
    QTest::newRow("5000 bytes too small") << false << QString() << qint64(5000) << tooSmall;
    QTest::newRow("empty output") << false << QString() << qint64(0) << tooSmall;
    // -1, no output file, fails the same way.
    QTest::newRow("no output") << false << QString() << qint64(-1) << tooSmall;
    QTest::newRow("beyond 4 GiB") << false << QString() << qint64(5000000000) << RowStage::completed();
    // A transcoder error fails the row whatever the size, and carries its text as the message.
    QTest::newRow("error beats a good size")
        << false << QStringLiteral("DURATION_UNKNOWN") << qint64(90000)
        << RowStage::failed(RowStage::Failure::TranscodeFailed, {}, QStringLiteral("DURATION_UNKNOWN"));
    // A stop that was asked for ends as stopped, even with an error and a good size.
    QTest::newRow("stop beats everything")
        << true << QStringLiteral("Unknown encoder") << qint64(90000) << RowStage::stopped();
}

void TestRunRules::rowOutcome()
{
    QFETCH(bool, stopRequested);
    QFETCH(QString, transcodeError);
    QFETCH(qint64, outputSize);
    QTEST(decideRowOutcome(stopRequested, transcodeError, outputSize), "outcome");
}

QTEST_GUILESS_MAIN(TestRunRules)
#include "tst_runrules.moc"
