#include "core/platform/fileexchange.h"

bool exchangeFiles(const QString&, const QString&)
{
    // Windows has no exchange of two names in one step; the caller's renames and the recovery at
    // start cover the moment between them.
    return false;
}
