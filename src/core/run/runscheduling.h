#pragma once

#include "core/run/rowstep.h"

#include <QList>

#include <span>
#include <vector>

// What a run starts next, decided from the steps its rows are at, in list order: plain
// functions, so every case can be tried in a table.

// How many rows are at each step now.
struct StepCounts {
    int converting = 0;
    // Media downloading (or waiting to be fetched) or waiting for a transcoder.
    int prepared = 0;
    // Rows ahead of the first resolved one whose media is downloading or downloaded.
    int preparedAheadOfNextDownload = 0;
    // Rows with the resolver or resolved, not downloading yet.
    int preparing = 0;
    int downloading = 0;

    bool operator==(const StepCounts&) const = default;
};

StepCounts countSteps(std::span<const RowStep> steps);

// The rows whose media is in that take the free transcoders now, in list order; one at a time,
// only the first unfinished row may.
QList<int> rowsToConvert(std::span<const RowStep> steps, int conversionsAtOnce);

// The resolved rows that start downloading now: the first ones in list order. Usually one
// download at a time (a media file comes in far faster than it converts), more where the
// measured rates say one connection leaves the line under-used; and never more rows prepared
// ahead than the transcoders and downloads can take.
QList<int> rowsToDownload(std::span<const RowStep> steps, int conversionsAtOnce, int downloadsAtOnce);

// Whether the resolver (none running) is wanted now: it keeps a few rows ready ahead of the
// conversions.
bool resolverWanted(std::span<const RowStep> steps, int conversionsAtOnce);

// How many pages the next resolver run asks about. The first run asks for just enough rows to
// start converting soon; later runs ask for as many as one run takes, so the resolver's
// start-up is paid as seldom as possible. Media addresses stay valid for hours: resolving a few
// minutes ahead is safe.
int resolverBatchSize(std::span<const RowStep> steps, int pagesPerRun, int conversionsAtOnce);
