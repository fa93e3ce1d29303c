#pragma once
// Another program holding a SQLite database open: the sqlite3 shell in a process of its own, fed
// statements one batch at a time. Each batch waits (.timeout) for the locks of other connections
// as a program would, and returns what the shell printed for it, its errors included.
#include <QProcess>
#include <QString>

class SqliteHolder {
public:
    explicit SqliteHolder(const QString &databaseFile);
    ~SqliteHolder();
    SqliteHolder(const SqliteHolder &) = delete;
    SqliteHolder &operator=(const SqliteHolder &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Runs the statements (';'-separated, shell commands on their own lines) and returns their
    // output, trimmed; "<no answer>" when the shell ended or did not answer.
    QString run(const QString &statements);

private:
    QProcess m_process;
    int m_batch = 0;
};
