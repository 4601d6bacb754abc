#pragma once

#include "core/joblist/rowstage.h"

#include <QString>
#include <QtGlobal>

class PartialOutput;
class TextLookup;

// How a row that reached transcoding ends, first match wins: stopped; a transcoder failure; an
// output missing or not larger than 5000 bytes (outputSize -1: no file); otherwise completed.
RowStage decideRowOutcome(bool stopRequested, const QString& transcodeError, qint64 outputSize);

// Deletes the row's unfinished output; when the folder keeps it, what the row's tooltip says.
QString discardPartial(PartialOutput& partial, const TextLookup& texts);
