#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ServiceProcess;
class TestEnvironment;

// The two sides of the batch benchmarks, on clips the fake video service serves: the program's
// batch run over rows of watch pages (its resolver step a wrapper over yt-dlp that maps each page
// to its clip), and yt-dlp -x run once per clip, as the GUI front-ends of yt-dlp run it. Both
// make MP3 at 128 kbit/s and the clip's own 44.1 kHz.

// The id of the row'th clip ("clip1", ...): its page is videoPageAddress(id), its media
// /media/ID.m4a on the service.
QString benchClipId(int row);

// The program's side: a batch run over the first rows clips, atOnce conversions at a time. Wall
// seconds, or -1 with the problem.
double runProgramBatch(TestEnvironment& env, int rows, int atOnce, QString& problem);

// yt-dlp's side: one yt-dlp -x per clip, parallel at a time. Wall seconds, or -1 with the problem.
double runYtDlpBatch(const TestEnvironment& env, const ServiceProcess& service, int rows, int parallel, QString& problem);

// Runs the sides in turns, in the reverse order every other round; the seconds of each side per
// round, or an empty list after a failure (printed under what).
QList<QList<double>> takeTurns(
    const QString& what, const QStringList& names, const QList<std::function<double(QString&)>>& sides, int rounds);

// The median of side a's time over side b's, round by round.
double medianRatio(const QList<double>& a, const QList<double>& b);
