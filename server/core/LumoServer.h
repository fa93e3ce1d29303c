#pragma once
// The application server of the network setting. One thread accepts connections and reads the
// request frames of all of them at once (poll), so a slow or silent client holds no worker; a
// complete request goes to a pool of worker threads, which decode it, answer it through the
// dispatcher (each worker on database connections of its own, so that one slow request holds up
// no other) and write the reply frame. Every limit (request size, bytes held, connections,
// time to send a request or take a reply) closes the one connection that breaks it.
#include "data/PacketHeader.h"
#include "server/core/RequestDispatcher.h"
#include "server/core/ServerOptions.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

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
    // Stops accepting and reading at once, and gives the requests already read up to grace to be
    // answered; then requests not started are closed unanswered, the statements of those running
    // are made to fail (their transactions roll back), and they get a moment more. True when every
    // thread has ended and the database is closed; false when a request still runs (a caller that
    // cannot wait ends the process: the engines roll back what it leaves open). A later call
    // waits for the rest.
    bool Stop(std::chrono::milliseconds grace = std::chrono::milliseconds::max());

    RequestDispatcher &Dispatcher() { return m_dispatcher; }

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        int socket = -1;
        QByteArray bytes;
        PacketHeader header;
        bool haveHeader = false;
        qint64 reserved = 0;
        Clock::time_point deadline;
        QString peer; // the client's address
    };
    struct Job {
        int socket = -1;
        PacketHeader header;
        QByteArray body;
        qint64 reserved = 0;
        QString peer;
    };

    void readLoop();
    void workerLoop();
    // Reads what has arrived; false when the connection is to be dropped. *complete when the
    // whole request is in.
    bool readFrom(Connection &connection, bool *complete);
    void acceptAll();
    void drop(Connection &connection, const QString &reason);
    void finish(int socket, qint64 reserved);
    void serve(Job &job);
    // Waits up to the time (for ever at its maximum) until every worker has ended.
    bool waitForWorkers(std::chrono::milliseconds time);
    bool writeReply(int socket, const QByteArray &frame);

    ServerOptions m_options;
    RequestDispatcher m_dispatcher;
    int m_listenSocket = -1;
    int m_wakePipe[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    // Set once the read thread has ended: no request is queued after it.
    bool m_readerFinished = false; // under m_queueLock
    // Set once the stop's grace has run out: queued requests are closed unanswered.
    bool m_dropQueued = false; // under m_queueLock
    int m_workersEnded = 0; // under m_queueLock
    std::condition_variable m_workerEnded;
    bool m_stopped = false; // threads joined and database closed (the stopping thread only)
    std::atomic<int> m_openConnections{0};
    std::atomic<qint64> m_bufferedBytes{0};
    std::vector<Connection> m_reading; // read thread only
    std::mutex m_queueLock;
    std::condition_variable m_queueReady;
    std::deque<Job> m_queue;
    std::thread m_readThread;
    std::vector<std::thread> m_workers;
};
