/*
 * Writes title, artist, album, comment, year, track number and a front cover into audio files
 * through TagLib. write picks the format from the lower-cased extension and hands writeWith the
 * matching TagLib file class and writer. writeWith checks that the file exists, has audio TagLib
 * can describe and can be changed, then runs the writer. Every writer sets the text through
 * writeText, removes any existing pictures, adds the JPEG only when it is non-empty, and saves, so
 * an empty cover clears the picture. Files with other extensions are left untouched.
 */
#include "plugins/tagwriter/taglibtagwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

namespace {

const TagLib::String jpegType("image/jpeg");

TagLib::String tagText(const QString& text)
{
    // QString's std::string form is UTF-8, which matches the encoding named here.
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

TagLib::ByteVector byteVector(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

void writeText(TagLib::Tag& tag, const TrackInfo& track)
{
    tag.setTitle(tagText(track.title));
    tag.setArtist(tagText(track.artist));
    tag.setAlbum(tagText(track.album));
    tag.setComment(tagText(track.comment));
    // Negative numbers become 0, which the other formats take as no value; ASF is handled apart in
    // writeWma.
    tag.setYear(static_cast<unsigned int>(qMax(track.year, 0)));
    tag.setTrack(static_cast<unsigned int>(qMax(track.trackNumber, 0)));
}

void setFrontCover(TagLib::ID3v2::Tag& tag, const QByteArray& jpeg)
{
    // Every attached picture is removed, not only front covers, so the file ends up with at most
    // the one given.
    tag.removeFrames("APIC");
    if (jpeg.isEmpty())
        return;
    auto* picture = new TagLib::ID3v2::AttachedPictureFrame; // owned by the tag from here
    picture->setMimeType(jpegType);
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setPicture(byteVector(jpeg));
    tag.addFrame(picture);
}

// The picture block FLAC files carry, and Ogg files in a Vorbis comment.
TagLib::FLAC::Picture* flacFrontCover(const QByteArray& jpeg)
{
    // The returned block is handed to addPicture, which takes ownership of it.
    auto* picture = new TagLib::FLAC::Picture;
    picture->setMimeType(jpegType);
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setData(byteVector(jpeg));
    return picture;
}

void setFrontCover(TagLib::ASF::Tag& tag, const QByteArray& jpeg)
{
    // Every WM/Picture attribute is removed first, so setAttribute leaves only the new one.
    tag.removeItem("WM/Picture");
    if (jpeg.isEmpty())
        return;
    TagLib::ASF::Picture picture;
    picture.setMimeType(jpegType);
    picture.setType(TagLib::ASF::Picture::FrontCover);
    picture.setPicture(byteVector(jpeg));
    tag.setAttribute("WM/Picture", TagLib::ASF::Attribute(picture));
}

bool writeMp3(TagLib::MPEG::File& file, const TrackInfo& track, const QByteArray& jpeg)
{
    // true creates an ID3v2 tag when the file has none.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    writeText(*tag, track);
    setFrontCover(*tag, jpeg);
    // Only the ID3v2 tag is saved, as version 2.3. StripOthers removes other tags such as ID3v1
    // and APE, so no stale copy remains.
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3);
}

bool writeFlac(TagLib::FLAC::File& file, const TrackInfo& track, const QByteArray& jpeg)
{
    // true creates the Vorbis comment block when it is missing.
    writeText(*file.xiphComment(true), track);
    file.removePictures();
    if (!jpeg.isEmpty())
        file.addPicture(flacFrontCover(jpeg));
    return file.save();
}

bool writeOggVorbis(TagLib::Ogg::Vorbis::File& file, const TrackInfo& track, const QByteArray& jpeg)
{
    // In Ogg Vorbis the Xiph comment holds both the text and the pictures.
    TagLib::Ogg::XiphComment* tag = file.tag();
    writeText(*tag, track);
    tag->removeAllPictures();
    if (!jpeg.isEmpty())
        tag->addPicture(flacFrontCover(jpeg));
    return file.save();
}

bool writeWma(TagLib::ASF::File& file, const TrackInfo& track, const QByteArray& jpeg)
{
    TagLib::ASF::Tag* tag = file.tag();
    writeText(*tag, track);
    // ASF stores a 0 as the value itself where the other formats take it for none: a file
    // outside a playlist would show track 0 and year 0.
    if (track.year <= 0)
        tag->removeItem("WM/Year");
    if (track.trackNumber <= 0)
        tag->removeItem("WM/TrackNumber");
    setFrontCover(*tag, jpeg);
    return file.save();
}

bool writeWav(TagLib::RIFF::WAV::File& file, const TrackInfo& track, const QByteArray& jpeg)
{
    // The text goes to both the ID3v2 chunk and the RIFF INFO chunk; only the ID3v2 chunk gets the
    // cover here.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    writeText(*tag, track);
    setFrontCover(*tag, jpeg);
    writeText(*file.InfoTag(), track);
    // AllTags writes both chunks, the ID3v2 one as version 2.3; StripOthers drops any other.
    return file.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripOthers, TagLib::ID3v2::v3);
}

// Opens the file as the given format, lets write change and save it, and says how that went.
template <typename File, typename Write>
TagWriteResult writeWith(const QString& path, Write write, const TrackInfo& track, const QByteArray& jpeg)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    // Checked first, so a missing path is reported as not existing rather than as unreadable.
    if (!QFileInfo(path).isFile())
        return { TagWriteOutcome::CannotOpen, QStringLiteral("%1 does not exist").arg(shownPath) };
#ifdef Q_OS_WIN
    // On Windows the UTF-16 path is passed as wchar_t, so names outside the local code page still
    // open; elsewhere the path is encoded for the file system.
    File file(reinterpret_cast<const wchar_t*>(path.utf16()));
#else
    const QByteArray encodedPath = QFile::encodeName(path);
    File file(encodedPath.constData());
#endif
    // TagLib takes much for its format that is not (a web page saved as .mp3, a RIFF header
    // without audio): a file whose audio it cannot describe is not tagged.
    const TagLib::AudioProperties* audio = file.isValid() ? file.audioProperties() : nullptr;
    if (!file.isOpen() || !audio || audio->sampleRate() <= 0)
        return { TagWriteOutcome::CannotOpen, QStringLiteral("Cannot read the tags of %1").arg(shownPath) };
    // Checked only after the file has proved readable, so a read-only file is told apart from an
    // unreadable one.
    if (file.readOnly())
        return { TagWriteOutcome::NotWritable, QStringLiteral("%1 cannot be changed").arg(shownPath) };
    if (!write(file, track, jpeg))
        return { TagWriteOutcome::CannotSave, QStringLiteral("Cannot write the tags of %1").arg(shownPath) };
    // The default result is what success returns.
    return {};
}

} // namespace

TagWriteResult TagLibTagWriter::write(const QString& path, const TrackInfo& track, const QByteArray& frontCoverJpeg)
{
    // Lower-casing sends song.MP3 and song.mp3 down the same path. The choice rests on the name
    // alone, not on the file's content.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"mp3")
        return writeWith<TagLib::MPEG::File>(path, writeMp3, track, frontCoverJpeg);
    if (extension == u"flac")
        return writeWith<TagLib::FLAC::File>(path, writeFlac, track, frontCoverJpeg);
    if (extension == u"ogg")
        return writeWith<TagLib::Ogg::Vorbis::File>(path, writeOggVorbis, track, frontCoverJpeg);
    if (extension == u"wma")
        return writeWith<TagLib::ASF::File>(path, writeWma, track, frontCoverJpeg);
    if (extension == u"wav")
        return writeWith<TagLib::RIFF::WAV::File>(path, writeWav, track, frontCoverJpeg);
    // Other extensions are not touched, and the result carries no message.
    return { TagWriteOutcome::NothingToDo, {} };
}
