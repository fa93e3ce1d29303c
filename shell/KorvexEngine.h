#pragma once
// The local database engine "Korvex": a PostgreSQL cluster that the program keeps in the folder
// "Korvex" of the program folder and runs with the server programs of the postgresql package,
// listening on 127.0.0.1 port 1251 with the login "sa". As root the cluster belongs to the
// "postgres" user, since the server refuses to run as root.
#include <QString>

class LongWork;

class KorvexEngine {
public:
    static constexpr int kDefaultPort = 1251;
    static constexpr int kDefaultWaitMs = 5000;
    static inline const QString kUser = QStringLiteral("sa");
    // system.ini BaseSet key of the engine's password; "619" when absent or empty.
    static inline const QString kPasswordKey = QStringLiteral("KorvexPassword");
    static inline const QString kDefaultPassword = QStringLiteral("619");

    static int Port();
    static void SetPort(int port);
    // The sleep before each check of a starting engine.
    static int WaitMs();
    static void SetWaitMs(int milliseconds);

    // The postgresql package's programs: $LUMO_PG_BINDIR, else the newest
    // /usr/lib/postgresql/<version>/bin.
    static QString BinDir();
    static bool IsInstalled();
    static QString ClusterDir();
    static QString Password();
    // "127.0.0.1,<port>"
    static QString ServerAddress();
    static QString MasterConnectionString();

    // Creates the cluster on first use and asks pg_ctl to start it without waiting; false when
    // the programs cannot be run.
    static bool Start();
    // Stops a running cluster (fast shutdown, waiting).
    static bool Stop();
    // Restores a pg_dump custom-format file into an existing database.
    static bool Restore(const QString &dumpFile, const QString &database);
    // Writes a custom-format dump of a database on a server reached by host and port; a cancel of
    // work ends pg_dump (false).
    static bool Dump(const QString &host, int port, const QString &user, const QString &password,
                     const QString &database, const QString &target, LongWork *work = nullptr);
    // Restores a custom-format dump into an existing database on a server reached by host and
    // port; a cancel of work ends pg_restore (false).
    static bool RestoreInto(const QString &host, int port, const QString &user,
                            const QString &password, const QString &database, const QString &dumpFile,
                            LongWork *work = nullptr);
    // True when pg_restore reads the file's table of contents (a whole custom-format dump).
    static bool IsDumpFile(const QString &dumpFile);
};
