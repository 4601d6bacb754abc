#include "tools/fakeresolver.h"

#include "tools/toolscripts.h"

#include <QFile>

FakeResolver::FakeResolver(const QString& programFolder, const QString& notesFolder)
    : m_scriptPath(programFolder + QStringLiteral("/ytdl/yt-dlp"))
    , m_callsPath(notesFolder + QStringLiteral("/resolver-calls"))
{
    on(QUrl(), {});
}

// yt-dlp's answer line for one page of a run.
static QByteArray answerLine(const QUrl& media)
{
    return "printf '{\"url\": \"%s\", \"original_url\": \"%s\"}\\n' " + shellQuoted(media.toString()) + " \"$page\"";
}

void FakeResolver::answer(const QUrl& page, const QUrl& media)
{
    on(page, answerLine(media));
}

void FakeResolver::answerInTurn(const QUrl& page, const QUrl& first, const QUrl& then)
{
    // The page was noted before the case runs: one line means this is the first time.
    on(page,
        "if [ \"$(grep -cxF -- \"$page\" " + shellQuoted(m_callsPath) + ")\" = 1 ]; then printf '%s\\n' "
            + shellQuoted(first.toString()) + "; else printf '%s\\n' " + shellQuoted(then.toString()) + "; fi");
}

void FakeResolver::warnThenAnswer(const QUrl& page, const QString& warning, const QUrl& media)
{
    on(page, "printf '%s\\n' " + shellQuoted(warning) + " >&2\n" + answerLine(media));
}

void FakeResolver::fail(const QUrl& page, const QString& errorLine)
{
    on(page, "printf 'WARNING: retrying\\n%s\\n' " + shellQuoted(errorLine) + " >&2\nexit 1");
}

void FakeResolver::print(const QUrl& page, const QByteArray& output)
{
    on(page, "printf '%s' " + shellQuoted(QString::fromUtf8(output)));
}

void FakeResolver::hang(const QUrl& page)
{
    on(page, "exec sleep 600");
}

static QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList FakeResolver::calls() const
{
    return linesOf(m_callsPath);
}

QStringList FakeResolver::lastArguments() const
{
    return linesOf(m_callsPath + QStringLiteral(".arguments"));
}

int FakeResolver::runs() const
{
    return static_cast<int>(linesOf(m_callsPath + QStringLiteral(".runs")).size());
}

// The script is written anew with every case. Like yt-dlp with --ignore-errors, it answers for
// every page after "--" in turn, a failing page ending only its own turn, and ends with 1 when
// any page failed.
void FakeResolver::on(const QUrl& page, const QByteArray& body)
{
    if (!page.isEmpty())
        m_cases += shellQuoted(page.toString()) + ")\n" + body + "\n;;\n";
    // Asked for its version (once per file), it reports an old release, so it gets the options
    // every yt-dlp knows; that question is not a run about pages.
    installToolScript(m_scriptPath,
        "if [ \"$1\" = --version ]; then echo 2023.03.04; exit 0; fi\n"
        "printf 'run\\n' >> "
            + shellQuoted(m_callsPath + QStringLiteral(".runs"))
            + "\nprintf '%s\\n' \"$@\" > "
            + shellQuoted(m_callsPath + QStringLiteral(".arguments"))
            + "\n"
              "pages=; failed=0\n"
              "for arg; do\n"
              "if [ -z \"$pages\" ]; then [ \"$arg\" = -- ] && pages=yes; continue; fi\n"
              "page=$arg\n"
              "printf '%s\\n' \"$page\" >> "
            + shellQuoted(m_callsPath)
            + "\n"
              "(\ncase \"$page\" in\n"
            + m_cases
            + "*)\necho 'ERROR: [youtube] Video unavailable' >&2\nexit 1\n;;\nesac\n) || failed=1\n"
              "done\nexit $failed\n");
}
