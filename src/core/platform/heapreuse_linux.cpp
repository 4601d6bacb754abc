#include "core/platform/heapreuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Free memory at the top of a heap stays mapped up to this much...
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // ...and setting it fixes the size from which blocks get mappings of their own (otherwise
    // adjusted as the process goes): blocks up to 4 MiB come from the heap and are reused.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}
