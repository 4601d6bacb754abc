#include "tools/fakelistresolver.h"

#include "tools/toolscripts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray flatListAnswer(const QString& listId, const QString& title, const QList<FakeListEntry>& entries, bool numbered)
{
    QJsonArray printed;
    // Entry values come from index: the first entry gets duration 212 and 0 views, the next 213
    // and 1000.
    int index = 0;
    for (const FakeListEntry& entry : entries) {
        QJsonObject object { { QStringLiteral("_type"), QStringLiteral("url") },
            { QStringLiteral("ie_key"), QStringLiteral("Youtube") }, { QStringLiteral("id"), entry.id },
            { QStringLiteral("url"), QStringLiteral("https://www.youtube.com/watch?v=") + entry.id },
            { QStringLiteral("title"), entry.title }, { QStringLiteral("description"), QJsonValue() },
            { QStringLiteral("duration"), 212 + index }, { QStringLiteral("channel_id"), QStringLiteral("UCuAXFkgsw1L7xaCfnd5JJOw") },
            { QStringLiteral("channel"), QStringLiteral("Some Artist") },
            { QStringLiteral("thumbnails"),
                QJsonArray { QJsonObject { { QStringLiteral("url"),
                                               QStringLiteral("https://i.ytimg.com/vi/%1/hqdefault.jpg").arg(entry.id) },
                    { QStringLiteral("height"), 360 }, { QStringLiteral("width"), 480 } } } },
            { QStringLiteral("view_count"), 1000 * index } };
        // Incremented before playlist_index is set, so playlist_index counts from 1 while duration
        // and views used the value from 0.
        ++index;
        if (!entry.availability.isEmpty())
            object.insert(QStringLiteral("availability"), entry.availability);
        if (numbered)
            object.insert(QStringLiteral("playlist_index"), index);
        printed.append(object);
    }
    QJsonObject list { { QStringLiteral("id"), listId }, { QStringLiteral("title"), title },
        { QStringLiteral("_type"), QStringLiteral("playlist") }, { QStringLiteral("entries"), printed },
        { QStringLiteral("extractor"), QStringLiteral("youtube:tab") },
        { QStringLiteral("webpage_url"), QStringLiteral("https://www.youtube.com/playlist?list=") + listId } };
    if (numbered) {
        list.insert(QStringLiteral("playlist_title"), title);
        list.insert(QStringLiteral("playlist_count"), static_cast<int>(entries.size()));
    }
    // Compact JSON on one line, ended by a newline as printed output is.
    return QJsonDocument(list).toJson(QJsonDocument::Compact) + '\n';
}

// Installs the script at once, so it answers --version and fails every list before any case is
// added.
FakeListResolver::FakeListResolver(
    const QString& programFolder, const QString& notesFolder, const QString& name, const QByteArray& version)
    : m_scriptPath(programFolder + QStringLiteral("/ytdl/") + name)
    , m_notesFolder(notesFolder + QStringLiteral("/list-resolver-"))
    , m_version(version)
{
    install();
}

void FakeListResolver::answer(const QString& listAddress, const QByteArray& answer)
{
    // Each answer gets its own numbered file (answer-1, answer-2, ...), so lists can have
    // different answers; the script only reads it when run.
    const QString answerPath = m_notesFolder + QStringLiteral("answer-%1").arg(++m_answers);
    QFile file(answerPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(answer);
    run(listAddress, "cat " + shellQuoted(answerPath));
}

void FakeListResolver::fail(const QString& listAddress, const QString& errorLine)
{
    // The warning comes before errorLine on standard error, so the error is the last line.
    run(listAddress, "printf 'WARNING: retrying\\n%s\\n' " + shellQuoted(errorLine) + " >&2\nexit 1");
}

void FakeListResolver::run(const QString& listAddress, const QByteArray& commands)
{
    // One branch: the quoted address as pattern, the commands, then ";;".
    m_cases += shellQuoted(listAddress) + ")\n" + commands + "\n;;\n";
    install();
}

static QByteArray noted(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FakeListResolver::arguments() const
{
    // Splitting on NUL keeps arguments with spaces or newlines whole.
    return QString::fromUtf8(noted(m_notesFolder + QStringLiteral("args"))).split(QChar(0), Qt::SkipEmptyParts);
}

qint64 FakeListResolver::processId() const
{
    return noted(m_notesFolder + QStringLiteral("pid")).trimmed().toLongLong();
}

// Asked for its version, it reports the one given; that question is not a listing.
void FakeListResolver::install()
{
    const QByteArray notes = shellQuoted(m_notesFolder);
    // The list is the last argument; any other falls to the final "*" branch. The args and pid
    // files are overwritten on each run.
    installToolScript(m_scriptPath,
        "if [ \"$1\" = --version ]; then echo " + m_version + "; exit 0; fi\n"
        "printf '%s\\0' \"$@\" > " + notes + "args\necho $$ > " + notes + "pid\n"
        "list=; for arg; do list=$arg; done\n"
        "case \"$list\" in\n" + m_cases
        + "*)\necho \"ERROR: [youtube:tab] $list: YouTube said: The playlist does not exist.\" >&2\nexit 1\n;;\nesac\n");
}
