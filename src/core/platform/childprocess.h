#pragma once

#include <QProcess>

// A tool started by this program: it reads nothing from the terminal (its input is the null
// device) and runs in a process group of its own, so that ending it also ends everything it
// started and nothing else. Only processes started through this class are ever killed.
class ChildProcess final : public QProcess {
    Q_OBJECT
public:
    explicit ChildProcess(QObject* parent = nullptr);
    // A tool still running when its owner goes away is ended with its group.
    ~ChildProcess() override { killGroup(); }

    // Ends the child and its whole group at once; finished() follows. Nothing when not running.
    void killGroup();
};
