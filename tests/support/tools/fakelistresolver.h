#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One entry of a list as the fake resolver prints it.
struct FakeListEntry {
    QString id;
    QString title;
    QString availability; // "public", "private", ... ; empty: not printed (youtube-dl prints none)
};

// What yt-dlp prints for "--flat-playlist -J <list>": the list's id, title and entries, each an
// unresolved video ("_type": "url") with its watch address, title, duration, channel and
// thumbnails as yt-dlp gives them. With numbered, each entry carries its "playlist_index" and
// the list's title is given as "playlist_title" as well.
QByteArray flatListAnswer(const QString& listId, const QString& title, const QList<FakeListEntry>& entries,
    bool numbered = true);

// A stand-in for yt-dlp that lists (program folder + "ytdl/yt-dlp", or another name): a shell
// script that answers for the list address after "--" as the test says, and notes its arguments
// (NUL-separated) and its process id. An address it was told nothing about fails as yt-dlp does
// for a list that does not exist.
class FakeListResolver {
public:
    FakeListResolver(const QString& programFolder, const QString& notesFolder,
        const QString& name = QStringLiteral("yt-dlp"), const QByteArray& version = "2023.03.04");

    QString path() const { return m_scriptPath; }
    // Prints answer (kept in a file beside the notes) and ends successfully.
    void answer(const QString& listAddress, const QByteArray& answer);
    // Writes a warning and errorLine to standard error and ends with exit code 1.
    void fail(const QString& listAddress, const QString& errorLine);
    // Writes the shell commands' output as it is (output over a limit, a hang).
    void run(const QString& listAddress, const QByteArray& commands);

    // The arguments of the last run, and the process id it had.
    QStringList arguments() const;
    qint64 processId() const;

private:
    void install();

    QString m_scriptPath;
    QString m_notesFolder;
    QByteArray m_version;
    QByteArray m_cases;
    int m_answers = 0;
};
