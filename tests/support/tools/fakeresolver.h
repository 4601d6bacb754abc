#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// A stand-in for yt-dlp, placed where the program looks first (program folder + "ytdl/yt-dlp"):
// a shell script that answers for each video page address after "--" as the test says, and
// notes every page it is asked about. A page it was told nothing about fails like an
// unavailable video.
class FakeResolver {
public:
    // notesFolder: where the list of pages asked about is kept.
    FakeResolver(const QString& programFolder, const QString& notesFolder);

    // Prints the media address, as yt-dlp does for a direct stream.
    void answer(const QUrl& page, const QUrl& media);
    // Prints the first address the first time it is asked about the page, the second after.
    void answerInTurn(const QUrl& page, const QUrl& first, const QUrl& then);
    // Writes a warning to standard error first, then answers.
    void warnThenAnswer(const QUrl& page, const QString& warning, const QUrl& media);
    // Writes errorLine to standard error and ends with exit code 1.
    void fail(const QUrl& page, const QString& errorLine);
    // Prints output as it is and ends successfully.
    void print(const QUrl& page, const QByteArray& output);
    // Never answers.
    void hang(const QUrl& page);

    // The pages asked about, oldest first.
    QStringList calls() const;
    // How often the resolver was started.
    int runs() const;
    // The arguments of its last run, one per entry.
    QStringList lastArguments() const;

private:
    void on(const QUrl& page, const QByteArray& body);

    QString m_scriptPath;
    QString m_callsPath;
    QByteArray m_cases;
};
