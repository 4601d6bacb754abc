#pragma once

#include "core/tools/toolupdateresult.h"

#include <QObject>

// What a batch run asks of whoever keeps the YouTube tools current (ToolsMaintenance): a row
// that failed the way an out-of-date resolver fails waits for an update and is tried once more
// after it. Behind an interface so the scheduler's tests can end an update whenever they like.
class ToolsUpkeep : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A conversion failed in a way that means "tools out of date". Returns true when an update
    // was started (the caller may try the row once more after updateFinished).
    virtual bool updateAfterFailure() = 0;
    // An update is running, whoever started it; updateFinished follows.
    virtual bool isUpdating() const = 0;

Q_SIGNALS:
    // askedByUser: the menu command asked for this update, so its outcome deserves an answer.
    void updateFinished(const ToolUpdateResult& result, bool askedByUser);
};
