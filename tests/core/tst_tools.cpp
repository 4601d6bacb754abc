/*
 * Checks which resolver and transcoder paths findResolver and findTranscoder return when tool
 * scripts sit beside the program, on the search path, in both places or nowhere. Each row gets a
 * fresh TestEnvironment from init, installs its scripts, points PATH at one folder under the
 * environment root and compares both results. cleanup puts the real PATH back before dropping the
 * environment.
 */
#include "core/tools/toollookup.h"
#include "environment/testenvironment.h"
#include "tools/toolscripts.h"

#include <QTest>

#include <memory>

// Where the two outside tools are found: beside the program first, then on the search path.
class TestTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void findsTools_data();
    void findsTools();

private:
    // Rebuilt by init for every row, so scripts installed by one row never reach the next.
    std::unique_ptr<TestEnvironment> m_env;
    // PATH as it was before the row; findsTools replaces it, and cleanup writes this value back.
    QByteArray m_oldPath;
};

void TestTools::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_oldPath = qgetenv("PATH");
}

void TestTools::cleanup()
{
    qputenv("PATH", m_oldPath);
    m_env.reset();
}

void TestTools::findsTools_data()
{
    // Tools are placed as "program/<path>" (beside the program) or "path/<name>" (on the search
    // path); the expected result is given the same way.
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("resolver");
    QTest::addColumn<QString>("transcoder");
    // Every place at once: the row that uses it expects yt-dlp to win over youtube-dl and the
    // program folder to win over the path.
    const QStringList everything{QStringLiteral("program/ytdl/yt-dlp"), QStringLiteral("program/ytdl/youtube-dl"),
                                 QStringLiteral("program/ffmpeg/ffmpeg"), QStringLiteral("path/yt-dlp"),
                                 QStringLiteral("path/youtube-dl"), QStringLiteral("path/ffmpeg")};
    QTest::newRow("beside the program first") << everything << QStringLiteral("program/ytdl/yt-dlp")
                                              << QStringLiteral("program/ffmpeg/ffmpeg");
    QTest::newRow("youtube-dl beside the program before the path")
        << QStringList{QStringLiteral("program/ytdl/youtube-dl"), QStringLiteral("path/yt-dlp"), QStringLiteral("path/ffmpeg")}
        << QStringLiteral("program/ytdl/youtube-dl") << QStringLiteral("path/ffmpeg");
    QTest::newRow("yt-dlp on the path before youtube-dl")
        << QStringList{QStringLiteral("path/youtube-dl"), QStringLiteral("path/yt-dlp")} << QStringLiteral("path/yt-dlp") << QString();
    QTest::newRow("youtube-dl on the path") << QStringList{QStringLiteral("path/youtube-dl")} << QStringLiteral("path/youtube-dl")
                                            << QString();
    // yt-dlp loose in the program folder and ffmpeg under ytdl are both passed over, so each tool
    // counts only in its own subfolder.
    QTest::newRow("tools in the wrong folder are not used")
        << QStringList{QStringLiteral("program/yt-dlp"), QStringLiteral("program/ytdl/ffmpeg")} << QString() << QString();
    QTest::newRow("none") << QStringList() << QString() << QString();
}

void TestTools::findsTools()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, resolver);
    QFETCH(QString, transcoder);
    const QString searchPath = m_env->rootFolder() + QStringLiteral("path/");
    // Turns a place into an absolute path: mid(8) drops "program/" and mid(5) drops "path/", so
    // "program/ytdl/yt-dlp" becomes the program folder plus "ytdl/yt-dlp". An empty place stays
    // empty, which is the expected result for a tool that is not found.
    auto where = [&](const QString& place) {
        if (place.isEmpty())
            return QString();
        return place.startsWith(u"program/") ? m_env->programFolder() + place.mid(8) : searchPath + place.mid(5);
    };
    for (const QString& tool : installed)
        QVERIFY(!installToolScript(where(tool), "exit 0").isEmpty());
    // PATH holds only this folder, so tools installed on the machine itself cannot be found
    // instead.
    qputenv("PATH", searchPath.toUtf8());

    QCOMPARE(findResolver(m_env->services().paths), where(resolver));
    QCOMPARE(findTranscoder(m_env->services().paths), where(transcoder));
}

QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"
