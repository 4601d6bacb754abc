/*
 * Turns SIGTERM, SIGINT and SIGHUP into requested() through a socket pair: the handler writes a
 * byte to one end, and a QSocketNotifier on the other end calls takeRequest(), which drains the
 * bytes and emits.
 */
#include "core/platform/terminationrequests.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only do async-signal-safe things: it writes one byte to a socket that the
// event loop watches.
int wakeSockets[2] = { -1, -1 };
constexpr std::array<int, 3> endingSignals { SIGTERM, SIGINT, SIGHUP };

extern "C" void onEndingSignal(int)
{
    // The handler may interrupt code between a call and its errno check, so errno is put back as
    // it was.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationRequests::TerminationRequests(QObject* parent)
    : QObject(parent)
{
    // Nonblocking, so the handler's write fails on a full buffer instead of blocking; if the pair
    // cannot be made, no handler is installed and the destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeSockets) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(wakeSockets[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationRequests::takeRequest);
    struct sigaction action { };
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationRequests::~TerminationRequests()
{
    if (!m_notifier)
        return;
    // The default handlers come back before the sockets close, so no late signal writes to a
    // closed descriptor.
    for (const int signal : endingSignals)
        ::signal(signal, SIG_DFL);
    m_notifier.reset();
    ::close(wakeSockets[0]);
    ::close(wakeSockets[1]);
    wakeSockets[0] = wakeSockets[1] = -1;
}

void TerminationRequests::takeRequest()
{
    std::array<char, 64> bytes {};
    // Drains every byte until the nonblocking read fails, so several signals in a row give one
    // requested().
    while (::read(wakeSockets[1], bytes.data(), bytes.size()) > 0) { }
    Q_EMIT requested();
}
