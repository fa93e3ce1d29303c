/*
 * Wraps POSIX socket calls so that waits have a timeout and interrupted calls are repeated.
 * WaitSocket is the base: WaitSocketReady narrows its answer to yes or no, and ConnectWithin uses
 * that to bound a connect. Failure details stay in errno, so ConnectionWasReset belongs directly
 * after the failed call.
 */
#include "data/SocketIo.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

SocketWait WaitSocket(int socket, short events, int timeoutMs, int wakeFd)
{
    if (socket < 0)
        return SocketWait::Failed;
    // poll passes over a negative descriptor: without a wakeFd only the socket is watched.
    pollfd fds[2] = {{socket, events, 0}, {wakeFd, POLLIN, 0}};
    int result;
    do {
        result = ::poll(fds, 2, timeoutMs);
    } while (result < 0 && errno == EINTR);
    const pollfd &fd = fds[0];
    if (result < 0)
        return SocketWait::Failed;
    // Tested before the socket: when both fire, the answer is Woken and the received bytes stay
    // unread.
    if (fds[1].revents != 0)
        return SocketWait::Woken;
    if (result == 0)
        return SocketWait::TimedOut;
    if (fd.revents & (POLLERR | POLLNVAL))
        return SocketWait::Failed;
    // A hangup counts as ready for a reader, which can still take what is left and then see the
    // end; a wait for POLLOUT alone gets Failed.
    if ((fd.revents & events) != 0 || ((fd.revents & POLLHUP) && (events & POLLIN)))
        return SocketWait::Ready;
    return SocketWait::Failed;
}

bool WaitSocketReady(int socket, short events, int timeoutMs, int wakeFd)
{
    return WaitSocket(socket, events, timeoutMs, wakeFd) == SocketWait::Ready;
}

bool ConnectionWasReset(int socket)
{
    if (errno == ECONNRESET)
        return true;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == ECONNRESET;
}

long SendSome(int socket, const char *bytes, long count)
{
    long sent;
    do {
        // With MSG_NOSIGNAL a closed peer gives -1 and EPIPE instead of a SIGPIPE. Fewer than
        // count bytes may be taken, so the caller must go by the result.
        sent = ::send(socket, bytes, size_t(count), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

long ReceiveSome(int socket, char *buffer, long count)
{
    long received;
    do {
        received = ::recv(socket, buffer, size_t(count), 0);
    } while (received < 0 && errno == EINTR);
    return received;
}

void CloseSocket(int socket)
{
    if (socket >= 0)
        ::close(socket);
}

void SetSocketTimeouts(int socket, int timeoutMs)
{
    // 2500 ms becomes 2 s and 500000 µs; 0 means no timeout.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool ConnectWithin(int socket, const void *address, unsigned addressLength, int timeoutMs, int wakeFd)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    bool connected =
        ::connect(socket, static_cast<const sockaddr *>(address), socklen_t(addressLength)) == 0;
    if (!connected && errno == EINPROGRESS && WaitSocketReady(socket, POLLOUT, timeoutMs, wakeFd)) {
        // Writable only says that the attempt ended; an SO_ERROR of 0 says that it succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    // The caller's flags are put back after a failed connect too; the socket stays open for the
    // caller to close.
    return ::fcntl(socket, F_SETFL, flags) == 0 && connected;
}
