#pragma once

// Whether a run is going on, and how far it has come: the one place the run keeps it.
enum class RunPhase {
    Idle,
    Running,
    // Stop, Exit or the close command: every step in flight ends, no new one starts.
    Stopping,
    // The rows are over; the end-of-run actions (power-off, the completion sound) follow.
    Ending,
};
