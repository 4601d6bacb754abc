#pragma once

#include <QProcess>

// A tool started by this program: it reads nothing from the terminal (its input is the null
// device) and runs in a process group of its own (a job object on Windows), so that ending it
// also ends everything it started and nothing else. It never outlives the program: it dies with
// it even when the program is killed. When it ends, the helpers it left running end too. Only
// processes started through this class are ever killed.
class ChildProcess final : public QProcess {
    Q_OBJECT
public:
    explicit ChildProcess(QObject* parent = nullptr);
    // A tool still running when its owner goes away is ended with its group, silently: its
    // owner is going away too.
    ~ChildProcess() override;

    // Ends the child and its whole group at once; finished() follows. Nothing when not running.
    void killGroup();

private:
    // The tool's process group (Linux) or job object (Windows), kept past the tool's own end.
    qint64 m_groupId = 0;
#ifdef Q_OS_WIN
    void* m_job = nullptr; // HANDLE
#endif
};
