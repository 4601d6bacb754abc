#pragma once

#include "core/download/paralleldownloads.h"
#include "core/history/outputfile.h"
#include "core/run/runphase.h"

#include <QObject>
#include <QString>

#include <memory>

class BatchRunSettings;
class ConvertedBefore;
class InstalledRowTools;
class ResolverRecovery;
class RowLifecycle;
class RowToolFactory;
class RunReport;
class RunTempFolder;
struct AppServices;
struct RowWork;

// The steps a resolved row takes with its tools: the download into its own part of the run's
// temporary folder with the cover beside it, then the conversion (see RowConversion: loudness,
// transcoder, tags) into a partial output, moved into place and recorded in the history when
// complete. Also what those steps share over a run: the tools, the run's temporary folder, the
// output names taken, the record of what was converted before, the measured download rates.
class RowSteps final : public QObject {
    Q_OBJECT
public:
    RowSteps(RowLifecycle& rows, RunReport& report, ResolverRecovery& recovery, const RunPhase& phase,
        AppServices& services, BatchRunSettings& settings, QObject* parent = nullptr);
    ~RowSteps() override;

    // The installed tools by default; the scheduler's tests drive stand-ins.
    void setTools(RowToolFactory& tools) { m_tools = &tools; }
    void setStallTimeout(int milliseconds);
    RowToolFactory& tools() const { return *m_tools; }

    // A run starts: its private temporary folder is made under tempBase, what earlier
    // conversions made is read.
    void begin(const QString& tempBase);
    // The run has ended (its rows gone): the temporary folder goes.
    void end();
    const RunTempFolder& tempFolder() const { return *m_tempFolder; }
    int downloadsAtOnce() const { return m_parallelDownloads.downloadsAtOnce(); }
    // Rows may be weighed against what was converted before: the history has been read, or
    // the setting is off. rowMoved() follows when it has been read.
    bool historyReady() const;
    // With the setting on, the file an earlier conversion of the row's video to this format and
    // folder made, if it is still there; empty otherwise.
    QString convertedBefore(const RowWork& row) const;

    void startDownload(RowWork& row);
    // The settings in force are read now, when the row reaches the transcoder.
    void startConversion(RowWork& row);
    // Ends the row's step in flight; its ending follows through the lifecycle.
    void stop(RowWork& row);

Q_SIGNALS:
    // A row reached a step that lets the run start others.
    void rowMoved();

private:
    // The run hears the row's tools through the row: what they report ends with it.
    void listenToDownload(RowWork& row);
    void listenToConversion(RowWork& row);
    void startCover(RowWork& row);
    void startFetching(RowWork& row);
    void downloadFinished(RowWork& row, bool ok, const QString& failure);
    void showConversionProgress(RowWork& row);
    void conversionFinished(RowWork& row, const QString& transcodeError, const QString& taggingFailure);

    RowLifecycle& m_rows;
    RunReport& m_report;
    ResolverRecovery& m_recovery;
    const RunPhase& m_phase;
    AppServices& m_services;
    BatchRunSettings& m_settings;
    std::unique_ptr<InstalledRowTools> m_installedTools;
    RowToolFactory* m_tools;
    std::unique_ptr<RunTempFolder> m_tempFolder;
    // What earlier conversions made, read when the run starts; each completed row adds to it.
    std::unique_ptr<ConvertedBefore> m_convertedBefore;
    RunOutputNames m_outputNames;
    ParallelDownloads m_parallelDownloads;
};
