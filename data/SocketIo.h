#pragma once
// Small POSIX socket helpers shared by the network client and the application server.

// Waits up to timeoutMs for the socket to become readable (POLLIN) or writable (POLLOUT); a
// failed wait, a hang-up without data or an error counts as not ready, and so does a wakeFd
// (when one is given) that becomes readable: it ends the wait early.
bool WaitSocketReady(int socket, short events, int timeoutMs, int wakeFd = -1);
// Sends with MSG_NOSIGNAL, so a peer that went away gives an error instead of SIGPIPE.
long SendSome(int socket, const char *bytes, long count);
// One receive call; retried only when a signal interrupted it.
long ReceiveSome(int socket, char *buffer, long count);
// Closes the socket when it is one (>= 0).
void CloseSocket(int socket);
// Sets send and receive time-outs on a blocking socket.
void SetSocketTimeouts(int socket, int timeoutMs);
// Connects the blocking socket to the address, giving up after timeoutMs (an address that never
// answers would otherwise hold the caller for minutes); the socket stays blocking.
bool ConnectWithin(int socket, const void *address, unsigned addressLength, int timeoutMs);
