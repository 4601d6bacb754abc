// The converted-before history near its capacity: a history of 100,000 records, each naming a
// real file in the output folder, as a long-used program has it. Measured on the window thread:
// what starting a run costs (the history is opened; it is read on a worker thread, and the time
// until it is read is given too), and what each completed row costs (its record is noted; it is
// written on the worker). The peer is appending one such line to a file.

#include "figures.h"

#include "core/history/convertedbefore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each record also gets its own file in the output folder, so setting up makes 100,000 small files
// before anything is timed.
constexpr int records = 100000;
constexpr int rows = 10;
// Five minutes for the worker to finish reading the history before the run counts as failed.
constexpr int readLimitMs = 300000;

QString videoIdOf(int number)
{
    // The number is zero-padded to ten digits, so 42 gives "b0000000042" and every id has the same
    // length.
    return QStringLiteral("b%1").arg(number, 10, 10, QLatin1Char('0'));
}

QString fileNameOf(int number)
{
    return QStringLiteral("Song number %1 of a long playlist (Official Audio).mp3").arg(number);
}

// One compact JSON object and a newline per record; the peer writes the same kind of line, so both
// sides append lines of the same shape and about the same size.
QByteArray lineOf(const QString& folder, int number, const QDateTime& convertedAt)
{
    const QJsonObject object { { QStringLiteral("videoId"), videoIdOf(number) }, { QStringLiteral("format"), QStringLiteral("MP3") },
        { QStringLiteral("folder"), folder }, { QStringLiteral("fileName"), fileNameOf(number) },
        { QStringLiteral("convertedAt"), convertedAt.toString(Qt::ISODateWithMs) } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool makeFile(const QString& path)
{
    QFile file(path);
    // True only if the file opened and all five bytes were written.
    return file.open(QIODevice::WriteOnly) && file.write("audio") == 5;
}

// The output folder with one real file per record, and the history naming them, oldest first.
bool makeHistory(const QString& historyFolder, const QString& outputFolder)
{
    if (!QDir().mkpath(historyFolder) || !QDir().mkpath(outputFolder))
        return false;
    QFile history(historyFolder + QStringLiteral("/conversions.jsonl"));
    if (!history.open(QIODevice::WriteOnly))
        return false;
    // Records start 400 days back and advance a minute each: 100,000 minutes is about 69 days, so
    // even the newest is about 330 days old and the lines run oldest first.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int number = 0; number < records; ++number) {
        if (!makeFile(QDir(outputFolder).filePath(fileNameOf(number))))
            return false;
        history.write(lineOf(outputFolder, number, start.addSecs(number * 60)));
    }
    // Success of the whole history rests on this final flush.
    return history.flush();
}

double millisecondsOf(const QElapsedTimer& timer)
{
    // Nanoseconds over 1e6, so sub-millisecond times keep their fraction.
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString what = QStringLiteral("Converted-before history of 100,000 records");
    QTemporaryDir root;
    const QString historyFolder = root.filePath(QStringLiteral("data"));
    const QString outputFolder = root.filePath(QStringLiteral("Music"));
    if (!root.isValid() || !makeHistory(historyFolder, outputFolder)) {
        printFailure(what, QStringLiteral("cannot make the history and its files"));
        return 1;
    }
    note(QStringLiteral("history: %1 records, %2 MB")
             .arg(records)
             .arg(double(QFileInfo(historyFolder + QStringLiteral("/conversions.jsonl")).size()) / 1e6, 0, 'f', 1));

    QList<double> peer;
    {
        QFile log(root.filePath(QStringLiteral("peer.jsonl")));
        for (int row = 0; row < rows; ++row) {
            QElapsedTimer took;
            took.start();
            // The file is opened and closed for every row, so each sample includes the open and
            // close as well as the append; a write of zero bytes or fewer counts as a failure.
            if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write(lineOf(outputFolder, row, QDateTime::currentDateTimeUtc())) <= 0) {
                printFailure(what, log.errorString());
                return 1;
            }
            log.close();
            peer.append(millisecondsOf(took));
        }
    }

    QElapsedTimer opening;
    opening.start();
    auto history = std::make_unique<ConvertedBefore>(historyFolder);
    // Taken right after the constructor returns, so this is the window thread's share of opening.
    const double openMs = millisecondsOf(opening);
    // qWaitFor runs the event loop while it polls, so signals queued from the worker can be
    // delivered; readMs comes from the same timer and so includes openMs.
    if (!QTest::qWaitFor([&] { return history->isReady(); }, readLimitMs)) {
        printFailure(what, QStringLiteral("the history was not read within %1 s").arg(readLimitMs / 1000));
        return 1;
    }
    const double readMs = millisecondsOf(opening);

    QList<double> perRow;
    QElapsedTimer allRows;
    allRows.start();
    for (int row = 0; row < rows; ++row) {
        // The "New" names are not among the history's file names, so each record adds a new entry.
        const QString path = QDir(outputFolder).filePath(QStringLiteral("New %1.mp3").arg(row));
        makeFile(path);
        QElapsedTimer took;
        took.start();
        // The "n" ids cannot collide with the history's "b" ids, so all ten records are new.
        history->record(QStringLiteral("https://www.youtube.com/watch?v=n%1").arg(row, 10, 10, QLatin1Char('0')), 0, path);
        perRow.append(millisecondsOf(took));
    }
    // Destroying the history is inside the timed span, so writtenMs covers the ten files, the ten
    // records and the teardown.
    history.reset();
    const double writtenMs = millisecondsOf(allRows);

    // The target is met only if the slowest row, not the median, stays under 5 ms.
    printRow({ what + QStringLiteral(", window thread per completed row, median / max"),
        formatMilliseconds(median(perRow)) + QStringLiteral(" / ") + formatMilliseconds(*std::max_element(perRow.cbegin(), perRow.cend())),
        QStringLiteral("appending the line: ") + formatMilliseconds(median(peer)), {}, QStringLiteral("under 5 ms"),
        *std::max_element(perRow.cbegin(), perRow.cend()) < 5 });
    printRow({ what + QStringLiteral(", window thread at the start of a run"), formatMilliseconds(openMs), QStringLiteral("-"), {},
        QStringLiteral("under 50 ms"), openMs < 50 });
    printRow({ what + QStringLiteral(", read on the worker thread"), formatMilliseconds(readMs), QStringLiteral("-"), {},
        QStringLiteral("for information"), std::nullopt });
    printRow({ what + QStringLiteral(", %1 rows noted until written").arg(rows), formatMilliseconds(writtenMs), QStringLiteral("-"), {},
        QStringLiteral("for information"), std::nullopt });
    return 0;
}
