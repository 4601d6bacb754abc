#include "core/music/backgroundtagger.h"

#include "core/history/outputfile.h"

#include <QtConcurrent/QtConcurrentRun>

BackgroundTagger::BackgroundTagger(QObject* parent)
    : FileTagger(parent)
{
    connect(&m_watcher, &QFutureWatcher<TagWriteResult>::finished, this, &BackgroundTagger::written);
}

void BackgroundTagger::start(std::shared_ptr<PartialOutput> file, const TrackInfo& track, const QByteArray& cover)
{
    // The job holds the file: should the row go meanwhile, the file is deleted only once the
    // writer has let go of it.
    m_watcher.setFuture(QtConcurrent::run([file = std::move(file), track, cover] {
        return writeAudioTags(file->path(), track, cover);
    }));
}

void BackgroundTagger::written()
{
    const TagWriteResult result = m_watcher.result();
    Q_EMIT finished(result.failed() ? result.message : QString());
}
