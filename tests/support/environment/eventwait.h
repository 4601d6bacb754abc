#pragma once

// How long a test waits for an event before it calls it missing: far above what any step needs on
// a quiet machine, so that a busy machine, or the sanitized build several times slower, still
// passes. A wait only lasts this long when the event never comes.
inline constexpr int eventWaitMs = 30000;
