#include "core/history/convertedbefore.h"

#include "core/joblist/addressforms.h"
#include "core/transcode/transcodercommand.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The format's name as the window lists it ("MP3", "FLAC"), which is what the history keeps.
QString formatNameOf(int formatIndex)
{
    return outputExtension(formatIndex).toUpper();
}

} // namespace

ConvertedBefore::ConvertedBefore(const QString& historyFolder)
    : m_history(historyFolder)
{
}

QString ConvertedBefore::earlierFile(const QString& pageAddress, int formatIndex, const QString& folder) const
{
    const QString videoId = videoIdOf(QUrl(pageAddress));
    const QString format = formatNameOf(formatIndex);
    if (videoId.isEmpty() || format.isEmpty())
        return {};
    return m_history.convertedFile(videoId, format, QDir::cleanPath(folder));
}

void ConvertedBefore::record(const QString& pageAddress, int formatIndex, const QString& outputPath)
{
    const QString videoId = videoIdOf(QUrl(pageAddress));
    const QString format = formatNameOf(formatIndex);
    if (videoId.isEmpty() || format.isEmpty())
        return;
    const QFileInfo output(outputPath);
    // A record that cannot be written now is kept and written with the next one: a run goes on.
    m_history.record({ videoId, format, QDir::cleanPath(output.absolutePath()), output.fileName(),
        QDateTime::currentDateTimeUtc() });
}
