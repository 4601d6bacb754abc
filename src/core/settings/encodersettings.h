#pragma once

// The encoder choices in force when a row reaches transcoding: the indexes of the format,
// bitrate and sampling-frequency lists (-1 when a list has no selection) and the volume
// increase in decibels.
struct EncoderSettings {
    int formatIndex = 0;
    int bitrateIndex = 4;
    int frequencyIndex = 2;
    int volumeDecibels = 3;
};
