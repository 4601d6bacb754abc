/*
 * Decides, from the rows' steps in list order, which rows convert, which start downloading,
 * whether a resolver should run and how many pages it asks about. Each decision rests on
 * countSteps().
 */
#include "core/run/runscheduling.h"

#include <algorithm>

namespace {

bool isPrepared(RowStep step)
{
    return step == RowStep::WaitingForMedia || step == RowStep::Downloading || step == RowStep::Downloaded;
}

} // namespace

StepCounts countSteps(std::span<const RowStep> steps)
{
    StepCounts counts;
    bool resolvedSeen = false;
    for (const RowStep step : steps) {
        const bool prepared = isPrepared(step);
        counts.converting += step == RowStep::Converting ? 1 : 0;
        counts.downloading += step == RowStep::Downloading || step == RowStep::WaitingForMedia ? 1 : 0;
        counts.prepared += prepared ? 1 : 0;
        counts.preparing += step == RowStep::Resolving || step == RowStep::Resolved ? 1 : 0;
        resolvedSeen = resolvedSeen || step == RowStep::Resolved;
        // Once a Resolved row is seen, prepared rows after it are no longer ahead of the next
        // download: for Downloaded, Resolved, Downloading this count is 1 while prepared is 2.
        counts.preparedAheadOfNextDownload += prepared && !resolvedSeen ? 1 : 0;
    }
    return counts;
}

QList<int> rowsToConvert(std::span<const RowStep> steps, int conversionsAtOnce)
{
    QList<int> rows;
    int free = conversionsAtOnce - countSteps(steps).converting;
    bool earlierUnfinished = false;
    for (size_t row = 0; row < steps.size() && free > 0; ++row) {
        // One at a time, a Downloaded row behind any unfinished row waits, so rows convert in list
        // order; with several at once, any Downloaded row may take a free transcoder.
        if (steps[row] == RowStep::Downloaded && !(conversionsAtOnce == 1 && earlierUnfinished)) {
            rows.push_back(static_cast<int>(row));
            --free;
        }
        earlierUnfinished = earlierUnfinished || steps[row] != RowStep::Finished;
    }
    return rows;
}

QList<int> rowsToDownload(std::span<const RowStep> steps, int conversionsAtOnce, int downloadsAtOnce)
{
    // The picks are made on a copy: each chosen row is marked Downloading and the counts are taken
    // again, so each pick tightens both limits before the next one.
    std::vector<RowStep> after(steps.begin(), steps.end());
    QList<int> rows;
    for (StepCounts counts = countSteps(after); counts.downloading < downloadsAtOnce
         && counts.preparedAheadOfNextDownload < conversionsAtOnce + downloadsAtOnce;
         counts = countSteps(after)) {
        const auto next = std::find(after.begin(), after.end(), RowStep::Resolved);
        if (next == after.end())
            break;
        *next = RowStep::Downloading;
        rows.push_back(static_cast<int>(next - after.begin()));
    }
    return rows;
}

bool resolverWanted(std::span<const RowStep> steps, int conversionsAtOnce)
{
    const StepCounts counts = countSteps(steps);
    // With one conversion at once, the resolver is wanted while fewer than 4 rows are resolving,
    // resolved or prepared.
    return counts.preparing + counts.prepared < 2 * conversionsAtOnce + 2;
}

int resolverBatchSize(std::span<const RowStep> steps, int pagesPerRun, int conversionsAtOnce)
{
    const bool first = std::all_of(steps.begin(), steps.end(), [](RowStep step) { return step == RowStep::Waiting; });
    return first ? std::min(pagesPerRun, conversionsAtOnce + 1) : pagesPerRun;
}
