#pragma once

#include "core/platform/runtempfolder.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The rules for reading the transcoder's log: everything ffmpeg prints, on both streams, lines
// separated by line feeds or, for its progress lines, by carriage returns alone.
// TranscoderLogReader follows a log with them.

// The run's transcoder log: the temporary folder + "conversion_output1.txt".
QString transcodeLogPath(const RunTempFolder& folder);

// The texts that mark a failure in the log, in the order they are looked for (exact and
// case-sensitive).
const QList<QStringView>& transcoderErrorTable();

// An error-table entry as the user sees it: every ": " removed, then a first letter a-z
// upper-cased.
QString formatErrorLine(const QString& entry);

// What stands between the first "time=" and the next " bitrate=" after it; empty when either
// is missing.
QString extractTimeValue(const QString& text);

// The media time of the newest of the last three lines that reports one, in whole seconds;
// nothing when none does or the value is no hours:minutes:seconds time.
std::optional<int> latestProgressSeconds(const QString& log);

// hours:minutes:seconds (a fraction of the seconds dropped) in seconds; nothing when text is
// no such time.
std::optional<int> timeTextToSecondsOrNothing(const QString& text);
