/*
 * Loads the checks plugin on the first call; every later call returns that same pointer, nullptr
 * included.
 */
#include "core/tools/releasechecks.h"

#include "core/platform/pluginloader.h"

ReleaseChecks* releaseChecks()
{
    static ReleaseChecks* const checks
        = qobject_cast<ReleaseChecks*>(loadProgramPlugin(QStringLiteral("quaverly_releasechecks")));
    return checks;
}
