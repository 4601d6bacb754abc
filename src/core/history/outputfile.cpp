#include "core/history/outputfile.h"

#include "core/history/outputname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace {

const QString partialPrefix = QStringLiteral(".quaverly-partial-");
const QString lockSuffix = QStringLiteral(".lock");

QString withSeparator(const QString& folder)
{
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

// Named as a partial output of ours: the prefix, then a process id, a dash and the rest. Other
// files starting with the prefix are the user's.
bool isPartialName(const QString& name)
{
    bool ok = false;
    name.mid(partialPrefix.size()).section(u'-', 0, 0).toLongLong(&ok);
    return ok && name.startsWith(partialPrefix);
}

// Six letters or digits, which make the name of a partial output unlikely to be taken.
QString randomNamePart()
{
    static const QString characters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString part;
    for (int index = 0; index < 6; ++index)
        part += characters.at(QRandomGenerator::global()->bounded(int(characters.size())));
    return part;
}

} // namespace

QString RunOutputNames::key(const QString& path)
{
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
    const QString folderPath = withSeparator(folder);
    QString path = QFileInfo(folderPath + outputFileName(baseName, {}, extension)).absoluteFilePath();
    for (int number = 2; m_taken.contains(key(path)); ++number) {
        path = QFileInfo(folderPath + outputFileName(baseName, QStringLiteral(" (%1)").arg(number), extension))
                   .absoluteFilePath();
    }
    m_taken.insert(key(path));
    return path;
}

QString PartialOutput::namePrefix()
{
    return partialPrefix + QString::number(QCoreApplication::applicationPid()) + u'-';
}

PartialOutput::PartialOutput(const QString& folder, const QString& extension)
{
    // Made new (never a file that was there) with the permissions of any new file: the user's
    // umask says who else may read the finished file, as for every file they make.
    QFile file;
    bool nameTaken = true;
    for (int attempt = 0; attempt < 100 && nameTaken; ++attempt) {
        file.setFileName(withSeparator(folder) + namePrefix() + randomNamePart() + u'.' + extension);
        nameTaken = !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.exists();
    }
    if (!file.isOpen()) {
        m_error = QStringLiteral("Cannot write to the output folder %1: %2")
                      .arg(QDir::toNativeSeparators(folder), file.errorString());
        return;
    }
    file.close();
    // A sweep that meets the file before its lock waits a day for it, so the order is safe.
    m_lock = std::make_unique<OwnerLock>(file.fileName() + lockSuffix);
    if (!m_lock->isHeld()) {
        m_error = QStringLiteral("Cannot write to the output folder %1").arg(QDir::toNativeSeparators(folder));
        file.remove();
        return;
    }
    m_path = file.fileName();
}

PartialOutput::~PartialOutput()
{
    // The file goes before its lock, so no sweep ever sees it unguarded.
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
    m_path.clear();
    // Nothing is left to guard, and whoever still holds this object (a conversion deleted
    // later) must not keep a lock file in the user's folder after the row has ended.
    m_lock.reset();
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
    m_lock.reset();
    return true;
}

void PartialOutput::removeAbandoned(const QString& folder)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList({ partialPrefix + u'*' }, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (!isPartialName(entry.fileName()))
            continue;
        const QString path = entry.absoluteFilePath();
        if (path.endsWith(lockSuffix)) {
            // A lock file whose partial output is gone (its program died between the two): it
            // is its own leftover. One beside its partial output goes with it.
            const QString partial = path.chopped(lockSuffix.size());
            if (!QFileInfo::exists(partial) && isAbandoned(path, entry.lastModified()))
                QFile::remove(path);
        } else if (isAbandoned(path + lockSuffix, entry.lastModified())) {
            QFile::remove(path);
            QFile::remove(path + lockSuffix);
        }
    }
}
