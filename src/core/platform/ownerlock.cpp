/*
 * Builds the owner lock's file contents and the checks shared by both systems on top of the
 * per-system createLocked, release and lockStateOf. The file holds a mark line, this machine's
 * identity and the process id. stateOf asks the lock only about a complete file written on this
 * machine, and isAbandoned falls back to the file's age where the lock cannot answer.
 */
#include "core/platform/ownerlock.h"

#include "core/platform/regularfile.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace {

// The file's first line; the process id after it only helps a person reading the file.
const QByteArray fileMark = QByteArrayLiteral("quaverly owner lock");
// A bigger file is not one of ours; readRegularFile refuses it unread, which ends as Unknown.
constexpr qint64 largestLockFile = 4096;
constexpr qint64 dayInSeconds = 24 * 60 * 60;

QByteArray ownContents()
{
    return fileMark + '\n' + OwnerLock::machineIdentity() + '\n'
        + QByteArray::number(QCoreApplication::applicationPid()) + '\n';
}

} // namespace

OwnerLock::OwnerLock(const QString& path)
    : m_path(path)
    , m_handle(createLocked(path, ownContents()))
{
}

OwnerLock::~OwnerLock()
{
    if (isHeld())
        release(m_handle, m_path);
}

QByteArray OwnerLock::machineIdentity()
{
    const QByteArray boot = QSysInfo::bootUniqueId();
    return boot.isEmpty() ? QByteArrayLiteral("host ") + QSysInfo::machineHostName().toUtf8()
                          : QByteArrayLiteral("boot ") + boot;
}

OwnerLock::State OwnerLock::stateOf(const QString& path)
{
    // Read without blocking, whatever was put there; a file being made has no machine line yet.
    const RegularFileContents file = readRegularFile(path, largestLockFile);
    const QList<QByteArray> lines = file.contents.split('\n');
    // A file still being written, or one whose lock another machine's kernel keeps, gives Unknown.
    if (file.outcome != RegularFileContents::Outcome::Read || lines.size() < 2 || lines.at(0) != fileMark
        || lines.at(1) != machineIdentity())
        return State::Unknown;
    return lockStateOf(path);
}

bool isAbandoned(const QString& lockPath, const QDateTime& lastChanged)
{
    switch (OwnerLock::stateOf(lockPath)) {
    case OwnerLock::State::Held:
        return false;
    case OwnerLock::State::Released:
        return true;
    case OwnerLock::State::Unknown:
        break;
    }
    // With no answer from the lock, age decides: for example, 86,401 seconds since lastChanged
    // counts as abandoned.
    return lastChanged.secsTo(QDateTime::currentDateTimeUtc()) > dayInSeconds;
}
