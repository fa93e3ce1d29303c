#pragma once
// The application server of the network setting. One thread accepts connections and reads the
// request frames of all of them at once (poll), so a slow or silent client holds no worker; a
// complete request goes to a pool of worker threads, which decode it, answer it through the
// dispatcher (each worker on database connections of its own, so that one slow request holds up
// no other) and write the reply frame. Every limit (request size, bytes held, connections,
// time to send a request or take a reply) closes the one connection that breaks it. Bytes are
// counted as they arrive, per address too (HeldRequestBytes); a new connection beyond the bounds
// of connections closes one still being read (a silent one first) of its own address or of the
// address that holds the most, never one being served. A request read whole is first looked at by
// its head (RequestHead): a login expands only to what a login needs and waits its address's turn,
// one with the token of no live session is answered so without being expanded, and a user's
// request waits its user's turn (RequestScheduler). While a request runs, the read thread watches its connection too: when the
// client closes it (its wait for the reply has ended), the request's statement is cancelled, again
// every 100 ms until the request ends, so that no statement outlives its caller, and its reply is
// neither archived nor compressed. A request over the size limit is read to its end unkept and
// refused with the limit, so that the client reads the reason instead of a reset connection.
#include "data/PacketHeader.h"
#include "server/core/HeldRequestBytes.h"
#include "server/core/LoginGuessLimit.h"
#include "server/core/RequestDispatcher.h"
#include "server/core/RequestHead.h"
#include "server/core/RequestScheduler.h"
#include "server/core/ServerOptions.h"
#include "server/core/WrongTokenLimit.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct pollfd;

class LumoServer {
public:
    explicit LumoServer(const ServerOptions &options);
    ~LumoServer();
    LumoServer(const LumoServer &) = delete;
    LumoServer &operator=(const LumoServer &) = delete;

    // Opens the database, binds the address and starts the threads; false with the reason.
    bool Start(QString *error);
    // The port listened on (the chosen one when the options asked for port 0).
    quint16 Port() const { return m_port; }
    // How a stop ended.
    enum class StopResult {
        // Every request read before the stop was answered.
        Clean,
        // The wait ran out: requests not started were closed unanswered, the statements of those
        // running were cancelled (their transactions rolled back, their clients told); all ended.
        Cancelled,
        // A request still ran after its statement was cancelled and the grace was over (work
        // outside the database): the caller ends the process without it.
        Abandoned,
    };
    // The time requests whose statements were cancelled get to end.
    static constexpr std::chrono::milliseconds kCancelGrace{3000};

    // Stops accepting and reading at once, asks the modem service it started to end, and gives
    // the requests already read up to wait to be answered; then requests not started are closed
    // unanswered, the statements of those running are cancelled, and they get kCancelGrace more.
    // Returns within wait + kCancelGrace (and the moment a cancel takes to be sent). Clean and
    // Cancelled: every thread has ended, the database is closed and the modem service ended.
    // Abandoned: a request still runs; the database is closed when no request holds a connection
    // of it. A later call waits for the rest.
    StopResult Stop(std::chrono::milliseconds wait = std::chrono::milliseconds::max());

    RequestDispatcher &Dispatcher() { return m_dispatcher; }

    // The most a request of no live session (a login, the user list) may expand to.
    static constexpr qint64 kOutsideSessionBytes = 64 * 1024;

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        int socket = -1;
        QByteArray bytes;
        PacketHeader header;
        bool haveHeader = false;
        // Bytes of the body counted in m_heldBytes.
        qint64 held = 0;
        // Its head was looked at (a request of no session larger than one may be is not read).
        bool headLooked = false;
        // Bytes of a request over the limit still to be read and dropped before it is refused.
        qint64 overLimitLeft = 0;
        bool overLimit = false;
        Clock::time_point opened;
        Clock::time_point deadline;
        // The request's header must have come by then (--connect-wait).
        Clock::time_point headerDeadline;
        QString peer; // the client's address
        QString key;  // what it counts by (PeerKey)
    };
    struct Job {
        int socket = -1;
        PacketHeader header;
        QByteArray body;
        qint64 held = 0;
        QString peer;
        QString key;
        // Answered with this failure instead of being run (a request over the limit).
        QString refusal;
        RequestHead head;
        // Its token is of no live session: answered so (status 2) without its body being expanded.
        bool deadToken = false;
    };
    // A request read, as it waits its turn and runs; decoded once taken.
    struct Decoded {
        Job job;
        std::unique_ptr<CSendData> request;
        // Runs within the time limit (a session without the design right, or none).
        bool timeLimited = true;
    };
    using Scheduler = RequestScheduler<Decoded>;

    // A request that a worker serves: its connection is watched for the client's leaving.
    struct Serving {
        std::shared_ptr<RequestCancel> cancel;
        bool clientGone = false;
        // Cancelled at this time (--time-limit); the largest time point for none.
        Clock::time_point deadline = Clock::time_point::max();
    };

    void readLoop();
    // Adds the connections of the requests being served whose clients are there to the poll set.
    void watchServing(std::vector<pollfd> &fds);
    // Marks the requests whose connections the poll found closed; their statements are cancelled.
    void noteClientsGone(const std::vector<pollfd> &fds, size_t from);
    // The thread that cancels the statements of requests whose clients have gone or whose time
    // limit has passed.
    void cancelLoop();
    // Makes room for a new connection from the address (a PeerKey): when the address has its
    // bound of connections being read, or the server its bound of connections, closes one of the
    // address (closeOneOf), or of the address with the most connections being read and requests
    // waiting outside a session; false when no such room can be made.
    bool makeRoomFor(const QString &key);
    // Closes one connection of the address that is being read (one silent for a second first,
    // the oldest first), or else its request outside a session that has waited longest; false
    // when it has none.
    bool closeOneOf(const QString &key, const QString &reason);
    void workerLoop();
    // Reads what has arrived; false when the connection is to be dropped. *complete when the
    // whole request is in.
    bool readFrom(Connection &connection, bool *complete);
    void acceptAll();
    void drop(Connection &connection, const QString &reason);
    // Whether the request, of which the start of its body has come, is one of no live session
    // larger than such a request may be.
    bool outsideSessionOverBound(Connection &connection) const;
    // What the connection holds, for finish.
    static Job heldBy(const Connection &connection);
    // Closes the request's connection and gives back what it held.
    void finish(const Job &job);
    // A request read whole: looked at by its head and queued for its turn, or refused.
    void admit(Connection &connection);
    void schedule(Job job);
    // Runs the request taken; false when it was put back to wait (a login held for guesses).
    bool run(Scheduler::Ticket &ticket, Decoded &decoded);
    // The job's request, expanded to at most maxBytes, or null (logged) when it is not to run.
    std::unique_ptr<CSendData> decode(Job &job, qint64 maxBytes);
    // Serves the decoded request unless its client has gone or the stop drops it; closes it.
    // The reply's status, or -1 when none was made.
    int serveDecoded(Decoded &decoded);
    int serve(Job &job, CSendData &request, bool timeLimited);
    // The reply's frame as it goes to the client (its words for a stop or a time limit, the log's
    // line, the size limit, compression); empty when it cannot be packed or its client has gone.
    // *status: the reply's status.
    QByteArray packedReply(const Job &job, const CSendData &request, std::unique_ptr<CGetData> reply,
                           const std::shared_ptr<RequestCancel> &cancel, const QString &userName,
                           const QElapsedTimer &timer, int *status);
    // Answers a request that is not run with a failure, without waiting for the client.
    void refuse(int socket, const QString &reason);
    // Waits up to the time (for ever at its maximum) until every worker has ended.
    bool waitForWorkers(std::chrono::milliseconds time);
    // Cancels the statements of the running requests, again and again (a request may start its
    // next statement after a cancel), until every worker has ended or the grace is over.
    bool cancelRunning(std::chrono::milliseconds grace);
    // sent: the bytes of the frame already sent.
    bool writeReply(int socket, const QByteArray &frame, qsizetype sent = 0);

    ServerOptions m_options;
    RequestDispatcher m_dispatcher;
    int m_listenSocket = -1;
    int m_wakePipe[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    // Set when the stop cancels the statements still running: their replies say why.
    std::atomic<bool> m_cancellingForStop{false};
    std::mutex m_queueLock;
    // Set once the stop's grace has run out: queued requests are closed unanswered.
    bool m_dropQueued = false; // under m_queueLock
    int m_workersEnded = 0; // under m_queueLock
    std::condition_variable m_workerEnded;
    bool m_stopped = false; // threads joined and database closed (the stopping thread only)
    StopResult m_stopResult = StopResult::Clean; // of the stop that set m_stopped
    std::atomic<int> m_openConnections{0};
    HeldRequestBytes m_heldBytes;
    std::vector<Connection> m_reading; // read thread only
    QByteArray m_readScratch;          // read thread only
    Scheduler m_scheduler;
    WrongTokenLimit m_wrongTokens;
    LoginGuessLimit m_guesses;
    std::thread m_readThread;
    std::vector<std::thread> m_workers;
    std::mutex m_servingLock;
    std::map<int, Serving> m_serving; // by socket, under m_servingLock
    std::condition_variable m_clientGone;
    bool m_cancelsEnd = false; // under m_servingLock
    std::thread m_cancelThread;
};

