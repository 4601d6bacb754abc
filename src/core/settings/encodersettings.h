#pragma once

// The encoder choices in force when a row reaches transcoding: the indexes of the format,
// bitrate and sampling-frequency lists (-1 when a list has no selection), the volume
// increase in decibels (not applied while the loudness is normalised), whether the loudness is
// normalised and whether the video's picture becomes the cover.
struct EncoderSettings {
    int formatIndex = 0;
    int bitrateIndex = 4;
    int frequencyIndex = 2;
    int volumeDecibels = 3;
    bool normalizeLoudness = false;
    bool embedCover = true;
};
