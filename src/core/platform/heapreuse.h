#pragma once

// Lets the process keep memory it frees for its next allocations instead of handing it back to
// the system at once. The network thread receives a download in blocks of up to a megabyte that
// the window thread frees after writing them; by default the C library returns such memory to
// the system as soon as a few hundred KiB lie free at the top of the network thread's heap, and
// the next blocks fault fresh zeroed pages in again: for a 1 GiB download that was some 50,000
// page faults and more system time than the transfer itself. Call once, at the start of main.
// The peak use does not grow; what stays mapped after a peak is at most 64 MiB of the process's
// own freed memory.
void keepFreedMemoryForReuse();
