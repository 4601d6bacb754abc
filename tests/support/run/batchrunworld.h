#pragma once

#include "core/joblist/joblistmodel.h"
#include "core/run/batchrun.h"
#include "environment/testenvironment.h"
#include "run/fixedrunsettings.h"
#include "tools/fakeresolver.h"

#include <memory>

// A batch run over a job list of its own, with its real parts, in a private test world: the fake
// resolver script beside the program, an empty output folder ("out/") in the settings, a base
// folder for the run's temporary folders ("tmp", to check afterwards with LeftBehind). Its parts
// go in the reverse order of their making.
struct BatchRunWorld {
    BatchRunWorld();

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeResolver> resolver;
    std::unique_ptr<JobListModel> jobs;
    FixedRunSettings settings;
    QString tempBase;
    std::unique_ptr<BatchRun> run;
};
