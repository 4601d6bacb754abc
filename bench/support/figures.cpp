/*
 * Works out summary figures and writes the results table: CPU times come from getrusage, medians
 * from a sorted copy, table rows go to standard output and progress notes to standard error.
 */
#include "figures.h"

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // User and system time are added, each as seconds plus microseconds.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    // values is a copy, so sorting leaves the caller's list as it was.
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // Example: {3, 1, 2} gives 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    return values.size() % 2 == 1 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

double selfCpuSeconds()
{
    return cpuSeconds(RUSAGE_SELF);
}

double childrenCpuSeconds()
{
    return cpuSeconds(RUSAGE_CHILDREN);
}

QString formatSeconds(double seconds)
{
    return QString::number(seconds, 'g', 3) + QStringLiteral(" s");
}

QString formatMilliseconds(double milliseconds)
{
    // Below 10 ms one decimal is kept: 7.34 gives "7.3 ms", 12.6 gives "13 ms".
    return QString::number(milliseconds, 'f', milliseconds < 10 ? 1 : 0) + QStringLiteral(" ms");
}

QString formatRatio(double ratio)
{
    return QString::number(ratio, 'f', 2);
}

void printRow(const TableRow& row)
{
    std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(row.what), qPrintable(row.program),
                qPrintable(row.peer.isEmpty() ? QStringLiteral("-") : row.peer),
                qPrintable(row.comparison.isEmpty() ? QStringLiteral("-") : row.comparison), qPrintable(row.target),
                !row.met ? "-" : *row.met ? "yes" : "**no**");
    // Flushing makes each row appear at once, even when standard output is a pipe and so
    // block-buffered.
    std::fflush(stdout);
}

void printFailure(const QString& what, const QString& why)
{
    std::printf("| %s | failed: %s | - | - | - | **no** |\n", qPrintable(what), qPrintable(why));
    std::fflush(stdout);
}

void note(const QString& text)
{
    std::fprintf(stderr, "  %s\n", qPrintable(text));
}
