#pragma once
// Small POSIX socket helpers shared by the network client and the application server.

// How a wait for a socket ended.
enum class SocketWait {
    Ready,    // readable (a hang-up with data to read counts) or writable
    TimedOut, // the time ran out
    Woken,    // the wakeFd became readable: the wait was ended early
    Failed,   // an error on the socket (a reset connection), or the wait itself failed
};
// Waits up to timeoutMs for the socket to become readable (POLLIN) or writable (POLLOUT), or for
// a wakeFd (when one is given) to become readable.
SocketWait WaitSocket(int socket, short events, int timeoutMs, int wakeFd = -1);
// The same, true only for Ready.
bool WaitSocketReady(int socket, short events, int timeoutMs, int wakeFd = -1);
// Whether the peer reset the connection: the socket's pending error, or the error of the last
// call, is ECONNRESET.
bool ConnectionWasReset(int socket);
// Sends with MSG_NOSIGNAL, so a peer that went away gives an error instead of SIGPIPE.
long SendSome(int socket, const char *bytes, long count);
// One receive call; retried only when a signal interrupted it.
long ReceiveSome(int socket, char *buffer, long count);
// Closes the socket when it is one (>= 0).
void CloseSocket(int socket);
// Sets send and receive time-outs on a blocking socket.
void SetSocketTimeouts(int socket, int timeoutMs);
// Connects the blocking socket to the address, giving up after timeoutMs (an address that never
// answers would otherwise hold the caller for minutes) or when wakeFd becomes readable; the
// socket stays blocking.
bool ConnectWithin(int socket, const void *address, unsigned addressLength, int timeoutMs, int wakeFd = -1);
