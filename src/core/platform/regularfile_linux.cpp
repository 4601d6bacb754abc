#include "core/platform/regularfile.h"

#include <QFile>

#include <cerrno>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = RegularFileContents::Outcome;

RegularFileContents failed(int error)
{
    return { Outcome::Failed, {}, QString::fromLocal8Bit(std::strerror(error)) };
}

// Refuses what is not a regular file or is over the limit, from a stat of the path or of the
// open descriptor.
std::optional<RegularFileContents> refusal(const struct stat& status, qint64 maxBytes)
{
    if (!S_ISREG(status.st_mode))
        return RegularFileContents { Outcome::NotRegular, {}, {} };
    if (status.st_size > maxBytes)
        return RegularFileContents { Outcome::TooLarge, {}, {} };
    return std::nullopt;
}

} // namespace

RegularFileContents readRegularFile(const QString& path, qint64 maxBytes)
{
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status {};
    if (::stat(nativePath.constData(), &status) != 0)
        return errno == ENOENT ? RegularFileContents {} : failed(errno);
    if (auto refused = refusal(status, maxBytes))
        return *refused;
    // O_NONBLOCK: a FIFO put in the file's place after the check opens at once instead of
    // waiting for a writer, and the fstat below refuses it.
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? RegularFileContents {} : failed(errno);
    RegularFileContents result { Outcome::Read, {}, {} };
    if (::fstat(descriptor, &status) != 0)
        result = failed(errno);
    else if (auto refused = refusal(status, maxBytes))
        result = *refused;
    // One byte past the limit tells a file that grew since the fstat.
    QByteArray buffer(maxBytes + 1, Qt::Uninitialized);
    qint64 filled = 0;
    while (result.outcome == Outcome::Read && filled < buffer.size()) {
        const ssize_t got = ::read(descriptor, buffer.data() + filled, static_cast<size_t>(buffer.size() - filled));
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR)
            result = failed(errno);
        else if (got > 0)
            filled += got;
    }
    ::close(descriptor);
    if (result.outcome == Outcome::Read && filled > maxBytes)
        result.outcome = Outcome::TooLarge;
    if (result.outcome == Outcome::Read)
        result.contents = buffer.left(filled);
    return result;
}

RegularFileOpening openRegularFile(QFile& file, QIODevice::OpenMode mode)
{
    using Opening = RegularFileOpening::Outcome;
    const QByteArray nativePath = QFile::encodeName(file.fileName());
    const bool appending = mode.testFlag(QIODevice::Append);
    struct stat status {};
    if (::stat(nativePath.constData(), &status) != 0) {
        if (errno != ENOENT)
            return { Opening::Failed, QString::fromLocal8Bit(std::strerror(errno)) };
        if (!appending)
            return {};
    } else if (!S_ISREG(status.st_mode)) {
        return { Opening::NotRegular, {} };
    }
    // O_NONBLOCK: a FIFO swapped in after the check opens at once (or fails with no reader)
    // instead of waiting for its other end, and the fstat below refuses it.
    const int flags = (appending ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int descriptor = ::open(nativePath.constData(), flags, 0666);
    if (descriptor < 0)
        return errno == ENOENT ? RegularFileOpening {}
                               : RegularFileOpening { Opening::Failed, QString::fromLocal8Bit(std::strerror(errno)) };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return { Opening::NotRegular, {} };
    }
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return { Opening::Failed, file.errorString() };
    }
    return { Opening::Opened, {} };
}
