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
