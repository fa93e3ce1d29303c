#pragma once
// The network client's transport to the application server: one TCP connection per request,
// a framed (and, above 1,024 bytes, LZARI-compressed) archive of the CSendData out, a framed
// CGetData back. Each step reports its text in the status bar; a server that cannot be reached
// marks the connection lost and starts a thread that reconnects in the background. A step that
// fails once the connection is open makes the exchange's reply a failed one (status 0) whose
// message is the step's text.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/PacketHeader.h"
#include "data/RequestAbort.h"

#include <QString>

#include <memory>

enum NetStatus : int {
    NET_CONNECTION_LOST = 0,
    NET_WAITING_UPLOAD = 1,
    NET_SERVER_TIMEOUT = 2,
    NET_HEADER_SEND_FAILED = 3,
    NET_SENDING = 4,
    NET_SEND_FAILED = 5,
    NET_SEND_OK = 6,
    NET_WAITING_REPLY = 7,
    NET_REPLY_TIMEOUT = 8,
    NET_HEADER_RECEIVE_FAILED = 9,
    NET_NO_DATA = 10,
    NET_RECEIVE_FAILED = 11,
    NET_OK = 12,
    NET_PREPARING = 13,
    NET_COMPRESSING = 14,
    NET_SENDING_HEADER = 15,
    NET_HEADER_RECEIVED = 16,
    NET_RESUME_REQUESTED = 17,
    NET_RESUME_FAILED = 18,
    NET_AWAIT_HEADER = 19,
    NET_RECEIVE_OK = 20,
};

// The text of a NetStatus code; empty outside 0..20.
QString NetStatusText(int code);

// Failures of an exchange beside the NetStatus codes of the steps: a reply larger than the client
// takes (MaxReplyMB); an exchange ended by its RequestAbort; a connection reset before any of its
// reply (by the server, or by anything on the way: whether the server ran the request is unknown).
inline constexpr int kReplyOverLimit = 100;
inline constexpr int kExchangeCancelled = 101;
inline constexpr int kConnectionReset = 102;
// The text of a step's failure: NetStatusText, or the reason of the failures above.
QString ExchangeFailureText(int code);

// Wait for a connection, for writability, and for each block of a transfer once it has begun.
// The wait for the reply to begin is the caller's: the server answers when its work is done.
inline constexpr int kNetWaitMs = 5000;
// Pause before waiting for writability.
inline constexpr int kWritablePauseMs = 10;
// Pause between two attempts of the reconnect thread.
inline constexpr int kReconnectIntervalMs = 1000;

// Whether an upload of a file with this (lower-case) extension travels uncompressed.
bool IsCompressedFileType(const QString &extension);

// One exchange with the server, waiting up to replyWaitMs for the reply to begin once the request
// is sent; abort (when given) ends every wait early. Null only when no connection opened (the
// connection is then marked lost); a step that failed afterwards gives a failed reply (status 0,
// the step's text as message). A request that never reached the server whole (its sending
// failed after the connection opened, before its last byte was written) is sent once more on a
// new connection: the server runs only whole requests, so it runs once. A request written whole
// is never sent again: when its reply is lost, or abort ended the wait for it, the failed reply
// of a request that may change data is marked OutcomeUnknown.
// *failure (when given) receives NET_OK for the server's reply, else the code of the failure
// (NET_CONNECTION_LOST for none, kExchangeCancelled when abort ended it).
std::unique_ptr<CGetData> RequestRoundTrip(CSendData &request, int replyWaitMs,
                                           const RequestAbort *abort = nullptr, int *failure = nullptr);

// A connected socket, or -1. Each wait for a connection ends early when wakeFd becomes readable.
int ConnectToServer(int wakeFd = -1);
// 1 when connected to the last resolved server address, else 0.
int ConnectCurrentServer(int *socket, int wakeFd = -1);
// 1 connected, 3 no socket could be created, 4 the connection failed (or the host is unknown).
int ConnectToAddress(int *socket, const QString &host, int wakeFd = -1);
// The body bytes (compressed when longer than 1,024 bytes and Compress is 1); empty for none.
QByteArray PackRequest(const CSendData &request, PacketHeader *header);
// The connected socket after the request was sent, or -1 with *failure the NetStatus code of the
// step that failed (NET_CONNECTION_LOST when no connection opened; kExchangeCancelled when wakeFd
// ended the wait for one: the connection is then not marked lost).
int SendRequestPacket(CSendData &request, int *failure, int wakeFd = -1);
// Bytes sent in blocks of at most 1,024, posting the progress; 0 after a failure.
int SendBody(int socket, const char *bytes, int count, int wakeFd = -1);
// Reads the reply frame, waiting up to replyWaitMs for it to begin, and closes the socket; null
// when no reply could be read, with *failure the NetStatus code of the step that failed. A reply
// whose archive is larger than g_nMaxReplyLength (the frame's length, or a compressed body's own
// length header) is refused as soon as the frame tells it, before the body is read.
std::unique_ptr<CGetData> ReceiveReply(int socket, int replyWaitMs, int *failure, int wakeFd = -1);
// Bytes received; 0 after a failure.
int ReceiveBody(int count, int socket, char *buffer, int wakeFd = -1);
bool WaitWritable(int socket, int wakeFd = -1);
// Waits up to timeoutMs for the reply to begin.
bool WaitReadable(int socket, int timeoutMs, int wakeFd = -1);
// REQ_UPLOAD_FILE: reads the local file named by CtrlName into the blob and sets Compress.
void AttachUploadFile(CSendData &request);
// REQ_DOWNLOAD_FILE: writes the first buffer of the reply to the file the request named (KeyValue),
// which the reply's FileName must echo.
// False when the file could not be written whole (the old file, if any, stays).
bool SaveDownloadedFile(const CGetData *reply, const CSendData &request);
// Shows the text of the code; 0 also marks the connection lost and starts a reconnect thread,
// 12 marks it usable.
void ReportNetStatus(int code);
// Tries every 1,000 ms to connect until it succeeds, then marks the connection usable.
void ReconnectThread();

// The dotted address of the server last resolved (g_strServerAddress), under its lock.
QString ServerAddress();
void SetServerAddress(const QString &address);
// Ends the running reconnect threads and waits for them (program exit, tests).
void StopReconnecting();
// How many reconnect threads are running.
int RunningReconnectThreads();
