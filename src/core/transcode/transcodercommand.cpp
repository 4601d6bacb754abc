/*
 * Turns the list indices in the encoder settings into transcoder arguments through three fixed
 * tables: formats, bitrates and sampling frequencies. Every lookup goes through entryAt, which
 * yields null outside its table, so that option is left out. The volume field's text is read as a
 * whole-number gain.
 */
#include "core/transcode/transcodercommand.h"

#include <array>

namespace {

// Views of string literals, which live for the whole run, so the table can be constexpr.
struct AudioFormat {
    QStringView encoder;
    QStringView extension;
};

// By index of the format list: MP3, MP2, WAV, WMA, OGG, FLAC, AC3, AAC. AAC uses ffmpeg's own
// encoder; libvo_aacenc was removed from ffmpeg in 2016.
constexpr std::array<AudioFormat, 8> formats{{
    {u"libmp3lame", u"mp3"},
    {u"mp2", u"mp2"},
    {u"pcm_s16le", u"wav"},
    {u"wmav2", u"wma"},
    {u"libvorbis", u"ogg"},
    {u"flac", u"flac"},
    {u"ac3", u"ac3"},
    {u"aac", u"aac"},
}};

// kbit/s by index of the bitrate list.
constexpr std::array<QStringView, 9> bitrates{u"30", u"64", u"96", u"112", u"128", u"160", u"192", u"256", u"320"};

// Hz by index of the sampling-frequency list.
constexpr std::array<QStringView, 3> frequencies{u"32000", u"44100", u"48000"};

template <typename Entry, std::size_t size>
const Entry* entryAt(const std::array<Entry, size>& table, int index)
{
    // Negatives are ruled out before the cast, so an index such as -1 returns null.
    if (index < 0 || static_cast<std::size_t>(index) >= size)
        return nullptr;
    return &table[static_cast<std::size_t>(index)];
}

} // namespace

QString outputExtension(int formatIndex)
{
    const AudioFormat* format = entryAt(formats, formatIndex);
    return format ? format->extension.toString() : QString();
}

QStringList transcoderArguments(
    const EncoderSettings& settings, const QString& source, const QString& destination, const QString& loudnessFilter)
{
    // The source comes first and the destination last, so every option between them applies to the
    // output.
    QStringList arguments{QStringLiteral("-i"), source};
    if (const AudioFormat* format = entryAt(formats, settings.formatIndex))
        arguments << QStringLiteral("-acodec") << format->encoder.toString();
    // A loudness filter wins over the volume gain. While normalising without a filter, no filter
    // is added; a gain of 0 or below never adds one; 6 gives "volume=6dB".
    if (!loudnessFilter.isEmpty())
        arguments << QStringLiteral("-af") << loudnessFilter;
    else if (!settings.normalizeLoudness && settings.volumeDecibels > 0)
        arguments << QStringLiteral("-af") << QStringLiteral("volume=%1dB").arg(settings.volumeDecibels);
    if (const QStringView* bitrate = entryAt(bitrates, settings.bitrateIndex))
        arguments << QStringLiteral("-ab") << bitrate->toString() + u'k';
    // Without a frequency from the table, a loudness filter (192 kHz inside) still needs an output
    // rate, so 48 kHz is set; otherwise the transcoder's default stands.
    if (const QStringView* frequency = entryAt(frequencies, settings.frequencyIndex))
        arguments << QStringLiteral("-ar") << frequency->toString();
    else if (!loudnessFilter.isEmpty())
        arguments << QStringLiteral("-ar") << QStringLiteral("48000");
    // Always two channels, and no video stream.
    arguments << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-vn");
    // "-y" lets an existing destination be overwritten without a question.
    arguments << QStringLiteral("-y") << destination;
    return arguments;
}

int volumeFromFieldText(const QString& text)
{
    bool ok = false;
    // "" or "abc" gives 0 and "-3" gives -3, which the arguments ignore since only a gain above 0
    // is applied.
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}
