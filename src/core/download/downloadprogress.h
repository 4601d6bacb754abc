#pragma once

#include <QtGlobal>

#include <optional>

// The byte counts of one download and the moments its row shows them: only after a read that
// leaves the running total on an exact multiple of 4000 bytes (0 included, and again after the
// final empty read), which keeps list updates rare on a fast line.
class DownloadProgress {
public:
    // Blocks the download reads at a time; the refresh rule above counts per block.
    static constexpr qint64 ReadBlockSize = 2050;

    // The media's full size in bytes (Content-Length or the total of Content-Range); 0 when the
    // server did not say.
    void setTotalSize(qint64 bytes);
    qint64 totalSize() const { return m_totalSize; }
    qint64 received() const { return m_received; }
    // Where the progress bar stands: the bytes received, held at the total size.
    qint64 position() const;

    // Counts one read of byteCount bytes (0 for the read that finds the end of the data) and
    // returns the running total when the row shows this read.
    std::optional<qint64> addRead(qint64 byteCount);
    // Counts byteCount bytes as reads of ReadBlockSize each (the last one shorter) and returns
    // the running total after the last of them the row shows: the count those reads would leave
    // shown, worked out from the totals instead of block by block.
    std::optional<qint64> addReads(qint64 byteCount);

private:
    qint64 m_totalSize = 0;
    qint64 m_received = 0;
};

// A progress bar counts in int. A position and maximum beyond that range (files over 2 GiB)
// are shown in coarser steps; a maximum of 0 (nothing known yet) shows an empty bar.
struct BarPosition {
    int value = 0;
    int maximum = 1;
};
BarPosition fitToBar(qint64 value, qint64 maximum);
