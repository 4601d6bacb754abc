#include "core/platform/heapreuse.h"

// The Windows heap keeps freed blocks for reuse by itself (its low-fragmentation heap).
void keepFreedMemoryForReuse() { }
