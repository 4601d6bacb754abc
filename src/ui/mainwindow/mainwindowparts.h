#pragma once

class AddressIntake;
class BatchRun;
class JobListModel;
class ListIntake;

// What the main window shows and drives, built by the program (app/) before the window and
// outliving it: the window builds its controls only. Handed over whole at construction, so no
// control can be built before the run or the list it follows.
struct MainWindowParts {
    JobListModel& jobs;
    AddressIntake& intake;
    ListIntake& lists;
    BatchRun& run;
};
