/*
 * A one-second timer drives showTime from the first rowsJoined until the run's finished signal.
 * Each batch of joined rows is added to the estimate, which gives the elapsed time, a remaining
 * time once it has one, and a fraction for the launcher button. finish stops the timer, shows the
 * last fraction, hides the launcher progress and clears both the estimate and the text.
 */
#include "ui/mainwindow/runtimelabel.h"

#include "core/language/textlookup.h"
#include "core/platform/launcherprogress.h"
#include "core/run/batchrun.h"
#include "core/run/runprogressestimate.h"

#include <QTimer>

RunTimeLabel::RunTimeLabel(BatchRun& run, const JobListModel& jobs, const TextLookup& texts, QWidget* parent)
    : QLabel(parent)
    , m_texts(texts)
    , m_estimate(new RunProgressEstimate(jobs, this))
    , m_launcher(makeLauncherProgress())
    , m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("lblTimeLeft"));
    // Interval in milliseconds, so the text changes once a second.
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &RunTimeLabel::showTime);
    connect(&run, &BatchRun::rowsJoined, this, &RunTimeLabel::start);
    connect(&run, &BatchRun::finished, this, &RunTimeLabel::finish);
}

RunTimeLabel::~RunTimeLabel() = default;

void RunTimeLabel::start(const QList<quint64>& jobIds)
{
    // Rows joining a run already going are added to the same estimate; starting the timer again
    // only restarts it.
    m_estimate->addRows(jobIds);
    m_tick->start();
    // Shows the text at once instead of waiting a second for the first tick.
    showTime();
}

void RunTimeLabel::showTime()
{
    QString text = withPlaceholder(m_texts.text(QStringLiteral("sTimeLeft1"), QStringLiteral("Elapsed: %S")),
        RunProgressEstimate::durationText(m_estimate->elapsedMs()));
    // The remaining time is added only once the estimate gives one.
    if (const std::optional<qint64> remaining = m_estimate->remainingMs()) {
        text += QStringLiteral("   ")
            + withPlaceholder(m_texts.text(QStringLiteral("sTimeLeft2"), QStringLiteral("Left: about %S")),
                RunProgressEstimate::durationText(*remaining));
    }
    setText(text);
    m_launcher->show(m_estimate->fraction());
}

void RunTimeLabel::finish()
{
    m_tick->stop();
    // The final fraction is shown before the launcher progress is hidden.
    m_launcher->show(m_estimate->fraction());
    m_launcher->hide();
    m_estimate->clear();
    clear();
}
