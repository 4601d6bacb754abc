#pragma once

// Where a row of a run is, as the scheduler counts it. Only RowLifecycle moves a row from one
// step to another, and it shows each move in the job list.
enum class RowStep {
    // For the resolver: not reached yet, sent back to wait out YouTube's limit, or to be
    // resolved alone.
    Waiting,
    Resolving,
    // The resolver failed as an out-of-date one does: the row is tried once more when the update
    // it started has ended.
    WaitingForTools,
    Resolved,
    // The media may be fetched only from a given moment on (the resolver's available_at).
    WaitingForMedia,
    Downloading,
    Downloaded,
    Converting,
    Finished,
};
