#pragma once

#include "core/tools/toolsupkeep.h"

// Keeps the tools as ToolsMaintenance does, but an update runs until the test ends it: one
// update at a time, no second one started while it runs.
class StandInToolsUpkeep final : public ToolsUpkeep {
public:
    bool updateAfterFailure() override
    {
        if (m_updating)
            return false;
        m_updating = true;
        ++updatesStarted;
        return true;
    }
    bool isUpdating() const override { return m_updating; }

    // The update in flight ends with outcome.
    void endUpdate(ToolUpdateResult::Outcome outcome)
    {
        m_updating = false;
        ToolUpdateResult result;
        result.outcome = outcome;
        Q_EMIT updateFinished(result, false);
    }

    int updatesStarted = 0;

private:
    bool m_updating = false;
};
