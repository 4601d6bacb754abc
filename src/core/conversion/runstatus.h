#pragma once

#include <QString>
#include <QtGlobal>

class TextLookup;

// The statuses a batch run writes into a row, besides the download percentages.
enum class RunStatus {
    Downloading,         // first step of every row
    WebsiteNotSupported, // the address is not one of the video service's
    CannotDownload,      // no media, or an output too small to be a real conversion
    Stopped,             // Stop or the close command ended the row
    Converting,          // the media is in, the transcoder runs
    TranscodeFailed,     // "Error:" and the transcoder's failure
    Completed,
    ConvertedBefore,     // converted before to this format into this folder, its file still there
};

// The status text in the current language; transcodeError completes TranscodeFailed.
QString runStatusText(const TextLookup& texts, RunStatus status, const QString& transcodeError = {});

// How a row that reached transcoding ends, first match wins: stopped; a transcoder failure; an
// output missing or not larger than 5000 bytes (outputSize -1: no file); otherwise completed.
RunStatus decideRowOutcome(bool stopRequested, const QString& transcodeError, qint64 outputSize);
