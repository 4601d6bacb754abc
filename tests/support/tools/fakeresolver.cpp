#include "tools/fakeresolver.h"

#include "tools/toolscripts.h"

#include <QFile>

FakeResolver::FakeResolver(const QString& programFolder, const QString& notesFolder)
    : m_scriptPath(programFolder + QStringLiteral("/ytdl/yt-dlp"))
    , m_callsPath(notesFolder + QStringLiteral("/resolver-calls"))
{
    on(QUrl(), {});
}

void FakeResolver::answer(const QUrl& page, const QUrl& media)
{
    on(page, "printf '%s\\n' " + shellQuoted(media.toString()));
}

void FakeResolver::answerInTurn(const QUrl& page, const QUrl& first, const QUrl& then)
{
    // The page was noted before the case runs: one line means this is the first time.
    on(page, "if [ \"$(grep -cxF -- \"$page\" " + shellQuoted(m_callsPath) + ")\" = 1 ]; then printf '%s\\n' "
                 + shellQuoted(first.toString()) + "; else printf '%s\\n' " + shellQuoted(then.toString()) + "; fi");
}

void FakeResolver::warnThenAnswer(const QUrl& page, const QString& warning, const QUrl& media)
{
    on(page, "printf '%s\\n' " + shellQuoted(warning) + " >&2\nprintf '%s\\n' " + shellQuoted(media.toString()));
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

QStringList FakeResolver::calls() const
{
    QFile calls(m_callsPath);
    if (!calls.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The script is written anew with every case; the page is the last argument.
void FakeResolver::on(const QUrl& page, const QByteArray& body)
{
    if (!page.isEmpty())
        m_cases += shellQuoted(page.toString()) + ")\n" + body + "\n;;\n";
    // Asked for its version (once per file), it reports an old release, so it gets the options
    // every yt-dlp knows; that question is not a page it was asked about.
    installToolScript(m_scriptPath,
        "if [ \"$1\" = --version ]; then echo 2023.03.04; exit 0; fi\n"
        "for page; do :; done\n"
        "printf '%s\\n' \"$page\" >> "
            + shellQuoted(m_callsPath)
            + "\n"
              "case \"$page\" in\n"
            + m_cases + "*)\necho 'ERROR: [youtube] Video unavailable' >&2\nexit 1\n;;\nesac\n");
}
