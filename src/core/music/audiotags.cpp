#include "core/music/audiotags.h"

#include "core/platform/pluginloader.h"

#include <QDir>

TagWriteResult writeAudioTags(const QString& path, const TrackInfo& track, const QByteArray& frontCoverJpeg)
{
    static AudioTagWriter* const writer
        = qobject_cast<AudioTagWriter*>(loadProgramPlugin(QStringLiteral("quaverly_tagwriter")));
    if (writer == nullptr) {
        return { TagWriteOutcome::CannotSave,
            QStringLiteral("Cannot write the tags of %1: the tag writer could not be loaded")
                .arg(QDir::toNativeSeparators(path)) };
    }
    return writer->write(path, track, frontCoverJpeg);
}
