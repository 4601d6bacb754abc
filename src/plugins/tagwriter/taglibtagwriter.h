#pragma once

#include "core/music/audiotags.h"

#include <QObject>

// The tags and cover pictures written with TagLib: the plugin's entry.
class TagLibTagWriter final : public QObject, public AudioTagWriter {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AudioTagWriter_iid)
    Q_INTERFACES(AudioTagWriter)
public:
    TagWriteResult write(const QString& path, const TrackInfo& track, const QByteArray& frontCoverJpeg) override;
};
