#pragma once

#include "core/history/conversionhistory.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

// The batch run's view of the conversion history: rows are known by their video page address,
// formats by their index in the format list, folders as the settings give them (with or without
// a trailing separator). The history is read when this is made, so one run sees what other runs
// and programs wrote before it started.
//
// The window thread never touches the history file: it is read, and each record written, on a
// worker thread of this object's own, one step after another. A record that cannot be written
// at once (another program holds the lock, the disk is full) is written with the next one, and
// tried once more when this object goes.
class ConvertedBefore : public QObject {
    Q_OBJECT
public:
    // historyFolder: where the history file lives; empty for the per-user data folder. Starts
    // reading it.
    explicit ConvertedBefore(const QString& historyFolder = {}, QObject* parent = nullptr);
    // Waits for the records noted so far to be written.
    ~ConvertedBefore() override;

    // Whether the history has been read (ready() is emitted then); until it has, earlierFile
    // knows only what this object noted.
    bool isReady() const { return m_ready; }

    // The file made before from the page's video in this format into this folder, if it is still
    // there; empty otherwise (and for a page address that names no video).
    QString earlierFile(const QString& pageAddress, int formatIndex, const QString& folder) const;
    // Notes that the page's video was converted in this format into outputPath.
    void record(const QString& pageAddress, int formatIndex, const QString& outputPath);

Q_SIGNALS:
    void ready();

private:
    void historyRead(const ConversionRecords& records);

    // Made, used and ended on the worker only.
    std::unique_ptr<ConversionHistory> m_history;
    // What the window thread knows: the history as read (shared with the worker, which copies
    // it when it first adds to it), and what this object noted since, which is newer.
    ConversionRecords m_read;
    ConversionRecords m_noted;
    bool m_ready = false;
    // Last, so that it is destroyed first: its destructor waits for the steps that use m_history.
    QThreadPool m_worker;
};
