#pragma once

// For the window tests only (they link the windows; the fixture library does not): header only.

#include "app/appwindows.h"
#include "app/runendactions.h"
#include "core/joblist/joblistmodel.h"
#include "core/run/batchrun.h"
#include "environment/testenvironment.h"
#include "tools/fakeresolver.h"
#include "ui/mainwindow/mainwindow.h"
#include "window/controls.h"
#include "window/recordingsound.h"

#include <QDir>

// The program's windows in a private test world, shown, with the conversion's seams set: the
// fake resolver beside the program, a base folder for the run's temporary folders (to check
// afterwards with LeftBehind) and a recorded completion sound.
struct WindowUnderTest {
    WindowUnderTest()
    {
        QDir().mkpath(tempBase);
        batchRun.setTempBaseFolder(tempBase);
        windows.runEndActions().setCompletionSound(sound);
        form.show();
    }

    TestEnvironment env;
    FakeResolver resolver { env.programFolder(), env.rootFolder() };
    QString tempBase = env.rootFolder() + QStringLiteral("tmp");
    RecordingSound sound;
    AppWindows windows { env.services() };
    MainWindow& form = *windows.mainWindow();
    JobListModel& jobs = windows.jobs();
    BatchRun& batchRun = windows.batchRun();
};
