#include "core/history/convertedbefore.h"

#include "core/joblist/addressforms.h"
#include "core/transcode/transcodercommand.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Another program holds the lock for the few milliseconds of its own write; one that died
// holding it is known at once (QLockFile sees its process gone).
constexpr auto lockWait = 10s;

// The format's name as the window lists it ("MP3", "FLAC"), which is what the history keeps.
QString formatNameOf(int formatIndex)
{
    return outputExtension(formatIndex).toUpper();
}

} // namespace

ConvertedBefore::ConvertedBefore(const QString& historyFolder, QObject* parent)
    : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
    QtConcurrent::run(&m_worker, [this, historyFolder] {
        m_history = std::make_unique<ConversionHistory>(historyFolder);
        m_history->setLockWait(lockWait);
        return m_history->records();
    }).then(this, [this](const ConversionRecords& records) { historyRead(records); });
}

ConvertedBefore::~ConvertedBefore()
{
    m_worker.start([this] {
        if (!m_history->writeUnwritten())
            qWarning("Conversions not written to the history: %s", qPrintable(m_history->problems().join(u'\n')));
    });
    m_worker.waitForDone();
}

void ConvertedBefore::historyRead(const ConversionRecords& records)
{
    m_read = records;
    m_ready = true;
    Q_EMIT ready();
}

QString ConvertedBefore::earlierFile(const QString& pageAddress, int formatIndex, const QString& folder) const
{
    const QString videoId = videoIdOf(QUrl(pageAddress));
    const QString format = formatNameOf(formatIndex);
    if (videoId.isEmpty() || format.isEmpty())
        return {};
    const QString cleanFolder = QDir::cleanPath(folder);
    const ConversionRecords& newest = m_noted.contains(videoId, format, cleanFolder) ? m_noted : m_read;
    return newest.existingFile(videoId, format, cleanFolder);
}

void ConvertedBefore::record(const QString& pageAddress, int formatIndex, const QString& outputPath)
{
    const QString videoId = videoIdOf(QUrl(pageAddress));
    const QString format = formatNameOf(formatIndex);
    if (videoId.isEmpty() || format.isEmpty())
        return;
    const QFileInfo output(outputPath);
    const ConversionRecord conversion { videoId, format, QDir::cleanPath(output.absolutePath()), output.fileName(),
        QDateTime::currentDateTimeUtc() };
    m_noted.add(conversion);
    // Refused now, it stays noted and goes with the next one: a run goes on.
    m_worker.start([this, conversion] { m_history->record(conversion); });
}
