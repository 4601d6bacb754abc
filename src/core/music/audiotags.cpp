#include "core/music/audiotags.h"

#include "core/platform/pluginloader.h"
#include "core/platform/texthelpers.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {

// ASF keeps the byte length of each text of its content description (title, artist, comment) in
// 16 bits, the UTF-16 text and its terminating NUL together: a longer text wraps the length
// around and shifts every field after it.
constexpr qsizetype longestWmaTextUnits = 0xffff / 2 - 1;

// The text without NUL (which ends a text in most tag formats, cutting it short) and without the
// bidirectional controls, at most maxUnits UTF-16 units long, cut at a character boundary.
QString tagText(const QString& text, qsizetype maxUnits)
{
    QString cleaned;
    for (const char32_t c : text.toUcs4()) {
        if (c == 0 || isBidirectionalControl(c))
            continue;
        const QString character = QString::fromUcs4(&c, 1);
        if (cleaned.size() + character.size() > maxUnits)
            break;
        cleaned += character;
    }
    return cleaned;
}

// The track's texts as a file of this name can hold them: the other formats keep 32-bit lengths.
TrackInfo tagTexts(const TrackInfo& track, const QString& path)
{
    const qsizetype maxUnits = QFileInfo(path).suffix().compare(u"wma", Qt::CaseInsensitive) == 0
        ? longestWmaTextUnits
        : std::numeric_limits<qsizetype>::max();
    TrackInfo tagged = track;
    for (QString* text : { &tagged.title, &tagged.artist, &tagged.album, &tagged.comment })
        *text = tagText(*text, maxUnits);
    return tagged;
}

} // namespace

TagWriteResult writeAudioTags(const QString& path, const TrackInfo& track, const QByteArray& frontCoverJpeg)
{
    static AudioTagWriter* const writer
        = qobject_cast<AudioTagWriter*>(loadProgramPlugin(QStringLiteral("quaverly_tagwriter")));
    if (writer == nullptr) {
        return { TagWriteOutcome::CannotSave,
            QStringLiteral("Cannot write the tags of %1: the tag writer could not be loaded")
                .arg(QDir::toNativeSeparators(path)) };
    }
    return writer->write(path, tagTexts(track, path), frontCoverJpeg);
}
