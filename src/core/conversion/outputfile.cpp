/*
 * Gives each output of a run its own absolute path, and writes each output under a hidden
 * temporary name in the destination folder before moving it into place. RunOutputNames remembers
 * the key of every path it has handed out in this run and numbers a repeated name until it is
 * free. PartialOutput creates the temporary file, whose name carries this process's id, and then
 * either renames it to the final path with commit or deletes it with discard or its destructor.
 * removeAbandoned deletes partial files whose owning process no longer runs.
 */
#include "core/conversion/outputfile.h"

#include "core/platform/processalive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

QString withSeparator(const QString& folder)
{
    // A separator is added only when the folder lacks one: "out" becomes "out/", while "out/" and
    // "out\" are kept as they are.
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

} // namespace

QString RunOutputNames::key(const QString& path)
{
    // Keys are absolute, so a relative path and its absolute form count as the same name.
    const QString absolute = QFileInfo(path).absoluteFilePath();
#ifdef Q_OS_WIN
    // Windows file names differ only by more than case.
    return absolute.toCaseFolded();
#else
    return absolute;
#endif
}

QString RunOutputNames::claim(const QString& folder, const QString& baseName, const QString& extension)
{
    const QString stem = withSeparator(folder) + baseName;
    QString path = QFileInfo(stem + u'.' + extension).absoluteFilePath();
    // Only names claimed in this run are checked, and numbering starts at 2: if "song.mp3" is
    // taken, "song (2).mp3" is tried, then "song (3).mp3".
    for (int number = 2; m_taken.contains(key(path)); ++number)
        path = QFileInfo(stem + QStringLiteral(" (%1).").arg(number) + extension).absoluteFilePath();
    m_taken.insert(key(path));
    return path;
}

QString PartialOutput::namePrefix()
{
    // The process id in the prefix lets removeAbandoned tell a live run's partial files from those
    // left behind by a run that ended.
    return QStringLiteral(".quaverly-partial-%1-").arg(QCoreApplication::applicationPid());
}

PartialOutput::PartialOutput(const QString& folder, const QString& extension)
{
    // QTemporaryFile puts random characters in place of XXXXXX and creates the file; on failure
    // m_path stays empty, so the destructor and discard do nothing.
    QTemporaryFile file(withSeparator(folder) + namePrefix() + QStringLiteral("XXXXXX.") + extension);
    if (!file.open()) {
        m_error = QStringLiteral("Cannot write to the output folder %1: %2")
                      .arg(QDir::toNativeSeparators(folder), file.errorString());
        return;
    }
    // Without this, the file would be deleted when the local QTemporaryFile goes away at the end
    // of the constructor; PartialOutput removes it itself.
    file.setAutoRemove(false);
    m_path = file.fileName();
}

PartialOutput::~PartialOutput()
{
    // The partial file goes away unless commit or discard has already cleared the path.
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

bool PartialOutput::commit(const QString& finalPath)
{
    // A rename within one folder replaces the old file in one step: the final name shows either
    // the old file or the complete new one, never a part.
    std::error_code error;
    std::filesystem::rename(m_path.toStdU16String(), finalPath.toStdU16String(), error);
    if (error) {
        m_error = QStringLiteral("Cannot write %1: %2")
                      .arg(QDir::toNativeSeparators(finalPath), QString::fromLocal8Bit(error.message()));
        return false;
    }
    // From here the file belongs to its final name, and the destructor must not delete it.
    m_path.clear();
    return true;
}

bool PartialOutput::discard()
{
    if (m_path.isEmpty())
        return true;
    QFile file(m_path);
    if (!file.remove()) {
        m_error = file.errorString();
        return false;
    }
    m_path.clear();
    return true;
}

void PartialOutput::removeAbandoned(const QString& folder)
{
    static const QString prefix = QStringLiteral(".quaverly-partial-");
    const QFileInfoList entries
        = QDir(folder).entryInfoList({ prefix + u'*' }, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        bool ok = false;
        // After the prefix a name reads "<pid>-XXXXXX.ext", and the text before the first "-" is
        // the pid; a name whose pid does not parse is left alone.
        const qint64 pid = entry.fileName().mid(prefix.size()).section(u'-', 0, 0).toLongLong(&ok);
        if (ok && !isProcessRunning(pid))
            QFile::remove(entry.absoluteFilePath());
    }
}
