// The program as a user installs it: cmake --install into a scratch prefix, the installed program
// started from there, the desktop and AppStream files checked by their own validators, and the
// Debian package built by cpack and read back with dpkg-deb.

#include "core/language/languagepacks.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The reverse-domain id in the names of the desktop file, the metainfo file and every icon, so
// most paths below are built from it.
const QString appId = u"com.orvenna.Quaverly"_s;

// The outcome of one tool run; ended is true only when the tool exited normally within the wait,
// while the exit code and both streams are read in every case.
struct ToolRun {
    bool ended = false;
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs a tool to its end (a test only) with an argument list.
ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    // With input from the null device, a tool that prompts reads end of input instead of waiting
    // forever.
    tool.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the installed Qt program start without a display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    ToolRun run;
    // Waits at most 180 s; a timeout or a crash counts as not ended, and only then is the tool
    // killed.
    run.ended = tool.waitForFinished(180000) && tool.exitStatus() == QProcess::NormalExit;
    if (!run.ended)
        tool.kill();
    run.exitCode = tool.exitCode();
    run.output = QString::fromUtf8(tool.readAllStandardOutput());
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

// Fails the current test unless the tool ended normally with code 0, and shows its output and
// errors as the message.
#define QVERIFY_TOOL_RAN(run) QVERIFY2((run).ended && (run).exitCode == 0, qPrintable((run).output + (run).errors))

} // namespace

class TestInstallation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installedProgramFindsItsData();
    void desktopFilesAreWhereDesktopsLook_data();
    void desktopFilesAreWhereDesktopsLook();
    void desktopAndAppStreamFilesValidate();
    void debianPackage();

private:
    // Scratch prefix, installed once by initTestCase; the later tests read the installed files
    // from it.
    QTemporaryDir m_prefix;
};

void TestInstallation::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // Each macro expands to a string literal placed between u"" and ""_s, so the adjacent literals
    // join into one QString.
    const ToolRun install = runTool(u"" QUAVERLY_CMAKE_COMMAND ""_s,
        { u"--install"_s, u"" QUAVERLY_BINARY_DIR ""_s, u"--prefix"_s, m_prefix.path() });
    QVERIFY_TOOL_RAN(install);
}

void TestInstallation::installedProgramFindsItsData()
{
    // Nothing beside the installed program: it must find the packs under share/ of its prefix.
    const QString program = m_prefix.filePath(u"bin/quaverly"_s);
    QVERIFY(QFileInfo(program).isExecutable());
    // With no Langs folder beside the binary, the listing can only come from share/ under the
    // prefix.
    QVERIFY(!QFileInfo::exists(m_prefix.filePath(u"bin/Langs"_s)));
    const ToolRun listing = runTool(program, { u"--list-languages"_s });
    QVERIFY_TOOL_RAN(listing);
    const QStringList shipped = listLanguagePacks(u"" QUAVERLY_SOURCE_DIR "/data/Langs/"_s);
    // The shipped pack count; adding or removing a pack means changing this number.
    QCOMPARE(shipped.size(), 26);
    // The program's output lines must match the source folder's list in content and order.
    QCOMPARE(listing.output.split(u'\n', Qt::SkipEmptyParts), shipped);
    QVERIFY(QFileInfo::exists(m_prefix.filePath(u"share/quaverly/sound/music-box-big-daddy.wav"_s)));
}

void TestInstallation::desktopFilesAreWhereDesktopsLook_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("desktop file") << u"share/applications/"_s + appId + u".desktop"_s;
    QTest::newRow("AppStream metainfo") << u"share/metainfo/"_s + appId + u".metainfo.xml"_s;
    QTest::newRow("scalable icon") << u"share/icons/hicolor/scalable/apps/"_s + appId + u".svg"_s;
    // One PNG row per size, named like "48x48 icon".
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        QTest::addRow("%dx%d icon", size, size) << u"share/icons/hicolor/%1x%1/apps/"_s.arg(size) + appId + u".png"_s;
}

void TestInstallation::desktopFilesAreWhereDesktopsLook()
{
    QFETCH(QString, path);
    const QFileInfo file(m_prefix.filePath(path));
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
    if (path.endsWith(u".png"_s)) {
        // For "share/icons/hicolor/48x48/apps/…", section 3 is "48x48" and the part before the x
        // is "48".
        const QString size = path.section(u'/', 3, 3).section(u'x', 0, 0);
        QFile png(file.filePath());
        QVERIFY(png.open(QIODevice::ReadOnly));
        // 24 bytes hold the 8-byte signature, the IHDR chunk's 4-byte length and 4-byte type, then
        // its width at offset 16 and its height at 20.
        const QByteArray header = png.read(24);
        QVERIFY(header.startsWith("\x89PNG"));
        // Width and height of the IHDR chunk, big-endian.
        const auto dimension = [&header](int offset) {
            // Builds the number from four bytes, most significant first: 00 00 00 30 gives 48.
            return (uint(uchar(header[offset])) << 24) | (uint(uchar(header[offset + 1])) << 16)
                | (uint(uchar(header[offset + 2])) << 8) | uint(uchar(header[offset + 3]));
        };
        // Width and height must both equal the size in the folder name, so a mislabelled or
        // non-square icon fails.
        QCOMPARE(dimension(16), size.toUInt());
        QCOMPARE(dimension(20), size.toUInt());
    }
}

void TestInstallation::desktopAndAppStreamFilesValidate()
{
    const QString desktopFile = m_prefix.filePath(u"share/applications/"_s + appId + u".desktop"_s);
    const ToolRun desktop = runTool(u"desktop-file-validate"_s, { desktopFile });
    QVERIFY_TOOL_RAN(desktop);
    // The validator's output is also searched for "error", beyond its exit code.
    QVERIFY2(!desktop.output.contains(u"error"_s), qPrintable(desktop.output));

    const ToolRun appStream = runTool(u"appstreamcli"_s,
        { u"validate"_s, u"--no-net"_s, m_prefix.filePath(u"share/metainfo/"_s + appId + u".metainfo.xml"_s) });
    QVERIFY_TOOL_RAN(appStream);

    // The metainfo launches the desktop file that is installed, which names the installed icon.
    QFile metainfo(m_prefix.filePath(u"share/metainfo/"_s + appId + u".metainfo.xml"_s));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QVERIFY(metainfo.readAll().contains("<launchable type=\"desktop-id\">" + appId.toUtf8() + ".desktop<"));
    QFile entry(desktopFile);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    // Newlines on both sides make the Icon entry a whole line whose value is exactly the id.
    QVERIFY(entry.readAll().contains("\nIcon=" + appId.toUtf8() + "\n"));
}

void TestInstallation::debianPackage()
{
    QTemporaryDir output;
    const ToolRun cpack = runTool(u"" QUAVERLY_CPACK_COMMAND ""_s,
        { u"-G"_s, u"DEB"_s, u"--config"_s, u"" QUAVERLY_BINARY_DIR "/CPackConfig.cmake"_s, u"-B"_s, output.path() });
    QVERIFY_TOOL_RAN(cpack);
    const QStringList packages = QDir(output.path()).entryList({ u"*.deb"_s }, QDir::Files);
    // The build must produce exactly one .deb.
    QCOMPARE(packages.size(), 1);
    const QString package = output.filePath(packages.constFirst());

    const ToolRun fields
        = runTool(u"dpkg-deb"_s, { u"--field"_s, package, u"Package"_s, u"Depends"_s, u"Recommends"_s });
    QVERIFY_TOOL_RAN(fields);
    QVERIFY2(fields.output.contains(u"Package: quaverly\n"_s), qPrintable(fields.output));
    // Takes the rest of the line after "Depends: ": "Depends: ffmpeg, libc6" gives "ffmpeg,
    // libc6", split below at ", ".
    const QString depends = fields.output.section(u"Depends: "_s, 1).section(u'\n', 0, 0);
    const QStringList dependencies = depends.split(u", "_s);
    // The entry must be exactly "ffmpeg", so ffmpeg with a version condition would not match.
    QVERIFY2(dependencies.contains(u"ffmpeg"_s), qPrintable(depends));
    // Computed from the program's libraries, not written by hand.
    for (const QString& library : { u"libqt6widgets6"_s, u"libqt6dbus6"_s, u"libc6"_s })
        QVERIFY2(depends.contains(library + u" (>= "_s), qPrintable(depends));
    // The trailing newline makes yt-dlp the only Recommends entry.
    QVERIFY2(fields.output.contains(u"Recommends: yt-dlp\n"_s), qPrintable(fields.output));

    // dpkg-deb lists one entry per line, with the path last after a space; the checks below match
    // that space and newline, so each path must be a whole entry.
    const ToolRun contents = runTool(u"dpkg-deb"_s, { u"--contents"_s, package });
    QVERIFY_TOOL_RAN(contents);
    for (const QString& file : { u"./usr/bin/quaverly"_s, u"./usr/share/applications/"_s + appId + u".desktop"_s,
             u"./usr/share/metainfo/"_s + appId + u".metainfo.xml"_s,
             u"./usr/share/icons/hicolor/scalable/apps/"_s + appId + u".svg"_s,
             u"./usr/share/icons/hicolor/48x48/apps/"_s + appId + u".png"_s,
             u"./usr/share/quaverly/Langs/Portugu\u00eas (Brasil).ini"_s,
             u"./usr/share/quaverly/sound/music-box-big-daddy.wav"_s })
        QVERIFY2(contents.output.contains(u' ' + file + u'\n'), qPrintable(file));
    // The plugins, in the library folder the program looks in.
    for (const QString& plugin : { u"chime"_s, u"releasechecks"_s, u"tagwriter"_s })
        QVERIFY2(contents.output.contains(u"/quaverly/libquaverly_"_s + plugin + u".so\n"_s), qPrintable(plugin));
}

// Runs without a GUI application, because the windows run in the tools started here, not in this
// process.
QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"
