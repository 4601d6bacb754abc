/*
 * Builds a test environment with its resolver, job list and a batch run that writes to out/ under
 * the root folder and keeps temporary files under tmp.
 */
#include "run/batchrunworld.h"

#include <QDir>

BatchRunWorld::BatchRunWorld()
    : env(std::make_unique<TestEnvironment>())
    , resolver(std::make_unique<FakeResolver>(env->programFolder(), env->rootFolder()))
    , jobs(std::make_unique<JobListModel>(env->texts()))
    , tempBase(env->rootFolder() + QStringLiteral("tmp"))
{
    settings.folder = env->rootFolder() + QStringLiteral("out/");
    QDir().mkpath(settings.folder);
    QDir().mkpath(tempBase);
    // The run is made only after settings.folder is set and both folders exist.
    run = std::make_unique<BatchRun>(env->services(), *jobs, settings);
    run->setTempBaseFolder(tempBase);
}
