// The resolver's start in the two shapes yt-dlp is published in, each a stand-in built here from
// the yt-dlp on this machine (its package, compiled, and a launcher): the single file, which
// unpacks its whole tree into a new temporary folder at every start and removes it at the end,
// against the unpacked folder the tools installer now prefers. Both answer --version; the sides
// take turns and the medians are reported. A batch run pays the start once per resolver run.

#include "benchmedia.h"
#include "figures.h"
#include "toolprocess.h"

#include "core/tools/toolreleases.h"
#include "tools/toolscripts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QTemporaryDir>

namespace {

constexpr int repeats = 9;
constexpr int toolTimeLimitMs = 120000;

// The launcher inside the tree: the tree's own copy of the package, on the installed yt-dlp's Python.
QByteArray treeLauncher(const QString& python)
{
    return "here=$(dirname \"$0\")\n"
           "exec "
        + shellQuoted(python)
        + " -I -c 'import sys; sys.path.insert(0, sys.argv.pop(1)); "
          "from yt_dlp import main; main()' \"$here/lib\" \"$@\"\n";
}

// The Python the installed yt-dlp runs on, from its first line; python3 from the path otherwise.
QString ytDlpPython()
{
    QFile script(realYtDlp());
    if (!script.open(QIODevice::ReadOnly))
        return QStringLiteral("python3");
    const QByteArray firstLine = script.readLine().trimmed();
    if (!firstLine.startsWith("#!/"))
        return QStringLiteral("python3");
    return QString::fromLocal8Bit(firstLine.mid(2).split(' ').first());
}

// The single file: a script with the tree behind it as a gzip'd tar, as a one-file bundle carries
// its compressed tree. The tree starts on the line after the header.
const QByteArray bundleHeader = "#!/bin/sh\n"
                                "dir=$(mktemp -d) || exit 1\n"
                                "trap 'rm -rf \"$dir\"' EXIT\n"
                                "tail -n +6 \"$0\" | tar -xzf - -C \"$dir\" || exit 1\n"
                                "\"$dir/%1\" \"$@\"; exit $?\n";

bool ran(const Command& command, QString& problem)
{
    const ToolOutcome outcome = runTool(command, toolTimeLimitMs);
    if (!outcome.ok)
        problem = outcome.problem;
    return outcome.ok;
}

// Lays the tree out as the unpacked build in toolsFolder and the single file beside it: the
// paths of the two programs, or empty ones with the problem.
QPair<QString, QString> installBothShapes(const QString& workFolder, const QString& toolsFolder, QString& problem)
{
    const ToolRelease release = ytDlpRelease();
    const QString treeFolder = release.unpacked().installedPath(toolsFolder);
    const QString treeProgram = release.unpacked().programPath(toolsFolder);
    const QString package = workFolder + QStringLiteral("/package");
    const QString python = ytDlpPython();
    const ToolOutcome found = runTool({ python,
                                          { QStringLiteral("-c"),
                                              QStringLiteral("import os, yt_dlp; print(os.path.dirname(yt_dlp.__file__))") } },
        toolTimeLimitMs);
    if (!found.ok || found.outputs.isEmpty()) {
        problem = QStringLiteral("no yt-dlp package for ") + python;
        return {};
    }
    const QString installedPackage = QString::fromLocal8Bit(found.outputs.first()).trimmed();
    const QString bundle = workFolder + QStringLiteral("/tree.tgz");
    if (!QDir().mkpath(treeFolder + QStringLiteral("/lib"))
        || !ran({ QStringLiteral("cp"), { QStringLiteral("-R"), installedPackage, treeFolder + QStringLiteral("/lib/") } },
            problem)
        || !ran({ python,
                    { QStringLiteral("-m"), QStringLiteral("compileall"), QStringLiteral("-q"), treeFolder } },
            problem)
        || installToolScript(treeProgram, treeLauncher(python)).isEmpty()
        || !ran({ QStringLiteral("tar"), { QStringLiteral("-czf"), bundle, QStringLiteral("-C"), treeFolder, QStringLiteral(".") } },
            problem)) {
        problem = QStringLiteral("cannot lay out the stand-in: ") + problem;
        return {};
    }
    const QString singleFile = release.installedPath(toolsFolder);
    QFile tree(bundle);
    QFile program(singleFile);
    const QByteArray header = QByteArray(bundleHeader).replace("%1", release.unpacked().archiveEntry.toUtf8());
    if (!tree.open(QIODevice::ReadOnly) || !program.open(QIODevice::WriteOnly) || program.write(header) != header.size()
        || program.write(tree.readAll()) != tree.size()
        || !program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        problem = QStringLiteral("cannot write the single file");
        return {};
    }
    return { singleFile, treeProgram };
}

qint64 folderBytes(const QString& path)
{
    const ToolOutcome counted = runTool({ QStringLiteral("du"), { QStringLiteral("-sb"), path } }, toolTimeLimitMs);
    return counted.ok && !counted.outputs.isEmpty() ? counted.outputs.first().split('\t').first().toLongLong() : 0;
}

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString what = QStringLiteral("Resolver start (--version), single file unpacking itself against the unpacked folder");
    QTemporaryDir work;
    const QString toolsFolder = work.path() + QStringLiteral("/tools");
    QString problem;
    const auto [singleFile, treeProgram] = installBothShapes(work.path(), toolsFolder, problem);
    if (singleFile.isEmpty()) {
        printFailure(what, problem);
        return 1;
    }
    const QString sizes = QStringLiteral(" (stand-in: %1 unpacked, %2 as one file)")
                              .arg(megabytes(folderBytes(QFileInfo(treeProgram).path())),
                                  megabytes(QFileInfo(singleFile).size()));

    const QList<Command> sides { { singleFile, { QStringLiteral("--version") } },
        { treeProgram, { QStringLiteral("--version") } } };
    QList<QList<double>> seconds(sides.size());
    for (int round = 0; round < repeats; ++round) {
        for (qsizetype turn = 0; turn < sides.size(); ++turn) {
            const qsizetype side = round % 2 == 0 ? turn : sides.size() - 1 - turn;
            const ToolOutcome outcome = runTool(sides.at(side), toolTimeLimitMs);
            if (!outcome.ok) {
                printFailure(what, outcome.problem);
                return 1;
            }
            seconds[side].append(outcome.wallSeconds);
        }
    }
    const double single = median(seconds.at(0));
    const double unpacked = median(seconds.at(1));
    printRow({ what + sizes, QStringLiteral("unpacked folder: ") + formatSeconds(unpacked),
        QStringLiteral("single file: ") + formatSeconds(single),
        QStringLiteral("%1 saved per resolver run (unpacked/single %2)")
            .arg(formatSeconds(single - unpacked), formatRatio(unpacked / single)),
        QStringLiteral("for information"), std::nullopt });
    return 0;
}
