#pragma once

#include <QLabel>

#include <memory>

class BatchRun;
class JobListModel;
class LauncherProgress;
class QTimer;
class RunProgressEstimate;
class TextLookup;

// Beside the progress bar under the list, during a run: the time it has taken and, once it can
// be told, about how long it will still take; the same progress on the launcher or taskbar
// button. Both follow the run once a second, however many rows it has.
class RunTimeLabel final : public QLabel {
    Q_OBJECT
public:
    RunTimeLabel(BatchRun& run, const JobListModel& jobs, const TextLookup& texts, QWidget* parent);
    ~RunTimeLabel() override;

private:
    void start(const QList<quint64>& jobIds);
    void showTime();
    void finish();

    const TextLookup& m_texts;
    RunProgressEstimate* m_estimate;
    std::unique_ptr<LauncherProgress> m_launcher;
    QTimer* m_tick;
};
