#include "core/platform/ownerlock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// flock() locks belong to the open file description: the kernel drops them when the last
// descriptor closes, which the end of the process does however it ends. O_CLOEXEC keeps the
// tools this program starts from inheriting the descriptor (and so from holding the lock after
// the program is gone).

qintptr OwnerLock::createLocked(const QString& path, const QByteArray& contents)
{
    const QByteArray nativePath = QFile::encodeName(path);
    const int descriptor = ::open(nativePath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return invalidHandle;
    // Locked before the contents name this machine: a file that does is always locked or released.
    // A file system without locks fails here and in every later question alike, which then
    // answers Unknown: the file is still ours, kept until it is a day old, and the run goes on.
    (void)::flock(descriptor, LOCK_EX | LOCK_NB);
    if (::write(descriptor, contents.constData(), static_cast<size_t>(contents.size())) != contents.size()) {
        ::unlink(nativePath.constData());
        ::close(descriptor);
        return invalidHandle;
    }
    return descriptor;
}

void OwnerLock::release(qintptr handle, const QString& path)
{
    // Removed while still locked, so no one sees this file released while we are here.
    ::unlink(QFile::encodeName(path).constData());
    ::close(static_cast<int>(handle));
}

OwnerLock::State OwnerLock::lockStateOf(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return State::Unknown;
    struct stat status {};
    State state = State::Unknown;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        // Taking the lock for a moment is the question; a file system without locks leaves it open.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            state = State::Released;
        else if (errno == EWOULDBLOCK)
            state = State::Held;
    }
    ::close(descriptor);
    return state;
}
