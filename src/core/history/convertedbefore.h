#pragma once

#include "core/history/conversionhistory.h"

#include <QString>

// The batch run's view of the conversion history: rows are known by their video page address,
// formats by their index in the format list, folders as the settings give them (with or without
// a trailing separator). The history is read when this is made, so one run sees what other runs
// and programs wrote before it started.
class ConvertedBefore {
public:
    // historyFolder: where the history file lives; empty for the per-user data folder.
    explicit ConvertedBefore(const QString& historyFolder = {});

    // The file made before from the page's video in this format into this folder, if it is still
    // there; empty otherwise (and for a page address that names no video).
    QString earlierFile(const QString& pageAddress, int formatIndex, const QString& folder) const;
    // Notes that the page's video was converted in this format into outputPath.
    void record(const QString& pageAddress, int formatIndex, const QString& outputPath);

private:
    ConversionHistory m_history;
};
