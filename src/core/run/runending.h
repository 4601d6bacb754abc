#pragma once

#include <QObject>

// What the program does once a run's rows are over, before the run reports finished(): the
// application decides what (powering the computer off, the completion sound). The run stays
// active until this has finished, so the window gets its buttons back, and the program may quit,
// only after it.
class RunEnding : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // finished() follows exactly once, during start() or after it.
    virtual void start() = 0;

Q_SIGNALS:
    void finished();
};
