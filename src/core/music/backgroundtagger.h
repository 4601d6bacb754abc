#pragma once

#include "core/music/audiotags.h"
#include "core/run/rowtools.h"

#include <QFutureWatcher>

// The real tag writer: TagLib rewrites the whole file, which takes milliseconds on a local disk
// but can block for seconds on a slow or network one, so it runs on a pool thread and reports
// back on the thread that started it.
class BackgroundTagger final : public FileTagger {
    Q_OBJECT
public:
    explicit BackgroundTagger(QObject* parent = nullptr);

    void start(std::shared_ptr<PartialOutput> file, const TrackInfo& track, const QByteArray& cover) override;

private:
    void written();

    QFutureWatcher<TagWriteResult> m_watcher;
};
