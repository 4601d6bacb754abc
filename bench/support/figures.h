#pragma once

#include <QList>
#include <QString>

#include <optional>

// Figures of repeated runs and of this process, and the rows of the results table.

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double median(QList<double> values);

// CPU time, user and system, in seconds: of this process (every thread), and of its children
// that have ended and been waited for.
double selfCpuSeconds();
double childrenCpuSeconds();

// Seconds with three significant places, e.g. "12.3 s", "0.812 s".
QString formatSeconds(double seconds);
QString formatMilliseconds(double milliseconds);
QString formatRatio(double ratio);

// One row of the results table (Markdown): what was measured, the program's figure, the peer's
// figure (or "-"), how the two compare, the target, and whether the program meets it (nothing
// for a figure given for information only).
struct TableRow {
    QString what;
    QString program;
    QString peer;
    QString comparison;
    QString target;
    std::optional<bool> met;
};
void printRow(const TableRow& row);

// A figure that could not be measured (a side failed): the row says so and why.
void printFailure(const QString& what, const QString& why);

// A line of progress for the person watching (standard error, so the table stays clean).
void note(const QString& text);
