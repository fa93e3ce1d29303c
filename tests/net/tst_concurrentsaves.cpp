// Several sessions saving through one real lumo-server at once, on SQLite and on PostgreSQL:
// numbers that a rule gives stay unique, no session's change is lost to another's, every refusal
// says why, and rows are found as the engine holds them. The tests count duplicates and lost
// changes over many rounds; none depends on timing.
#include "admin/digest/CMd5Digest.h"
#include "data/CSendData.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/TcpTransport.h"
#include "foundation/Settings.h"
#include "platform/db/AdoConnection.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/net/EngineServer.h"
#include "tests/net/NetClient.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/syscall.h>

namespace {

constexpr int kSessions = 8;
const QString kGone = QStringLiteral("记录已不存在或已被他人修改");

// Whether a thread of process pid is inside a sleep system call (as /proc tells it).
bool SleepingThreadOf(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile file(tasks + QLatin1Char('/') + thread + QStringLiteral("/syscall"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool number = false;
        const long call = QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0).toLong(&number);
        if (number && (call == SYS_nanosleep || call == SYS_clock_nanosleep))
            return true;
    }
    return false;
}

// One exchange on the wire as the session of the token.
std::unique_ptr<CGetData> sendAs(int token, CSendData send)
{
    send.Token = token;
    return RequestRoundTrip(send, kDefaultReplyWaitSeconds * 1000);
}

CSendData request(int command, const QString &sql = {})
{
    CSendData send;
    send.Command = command;
    send.Sql = sql;
    return send;
}

QString contents(const QList<QPair<QString, QString>> &items)
{
    QString text = QStringLiteral("<Contents>");
    for (const auto &[key, value] : items)
        text += QStringLiteral("<ITEM KEY=\"%1\">%2</ITEM>").arg(key, value.toHtmlEscaped());
    return text + QStringLiteral("</Contents>");
}

CSendData save(int command, const QString &table, const QString &keyField, const QString &keyValue,
               const QString &values = {})
{
    CSendData send = request(command);
    send.TableName = table;
    send.KeyField = keyField;
    send.KeyValue = keyValue;
    send.Contents = values;
    return send;
}

// Runs the work of each session on a thread of its own, all at once; the interface thread
// keeps answering meanwhile.
void runSessions(const QList<int> &tokens, const std::function<void(int session, int token)> &work)
{
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < tokens.size(); ++s)
        threads.emplace_back([&, s] {
            work(s, tokens.at(s));
            ++done;
        });
    QVERIFY(QTest::qWaitFor([&] { return done.load() == tokens.size(); }, 300000));
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

class TestConcurrentSaves : public QObject {
    Q_OBJECT

    std::map<QString, std::unique_ptr<EngineServer>> m_servers;
    ScriptedPrompt m_prompt;
    QList<int> m_tokens;

    EngineServer *server()
    {
        QFETCH_GLOBAL(QString, engine);
        return m_servers[engine].get();
    }
    bool isPostgres() const
    {
        QFETCH_GLOBAL(QString, engine);
        return engine == QLatin1String("postgres");
    }

    // The administrator's statements, each of which must succeed.
    bool exec(const QStringList &statements)
    {
        for (const QString &sql : statements) {
            const auto done = sendAs(m_tokens.first(), request(REQ_EXECUTE_SQL, sql));
            if (!done || done->Status != 1) {
                qWarning("%s: %s", qPrintable(sql), done ? qPrintable(done->Message) : "no reply");
                return false;
            }
        }
        return true;
    }

    // The rows of a query, each as its cell texts joined by "|" in the order of the columns.
    QStringList rows(const QString &sql, const QStringList &columns)
    {
        const auto reply = sendAs(m_tokens.first(), request(REQ_QUERY, sql));
        QStringList out;
        if (!reply)
            return out;
        for (const auto &row : ReplyTextRows(reply->DataXml)) {
            QStringList cells;
            for (const QString &column : columns)
                cells << row.value(column.toUpper());
            out << cells.join(u'|');
        }
        return out;
    }

    // Whether the save under way has come to the record that another connection holds changed:
    // on PostgreSQL its statement waits for the record's lock. SQLite, inside the server, shows its
    // wait as a thread of the server sleeping in the engine's busy handler between tries for the
    // write lock (the server sleeps nowhere else).
    bool saveReachedTheRecord()
    {
        if (!isPostgres())
            return QTest::qWaitFor([this] { return SleepingThreadOf(server()->server.pid()); }, 60000);
        return QTest::qWaitFor([this] {
            return rows(QStringLiteral("select count(*) as W from pg_stat_activity where datname = current_database() "
                                       "and wait_event_type = 'Lock'"),
                        {QStringLiteral("W")})
                == QStringList{QStringLiteral("1")};
        }, 60000);
    }

    QString counter() const
    {
        return isPostgres() ? QStringLiteral("int generated by default as identity primary key")
                            : QStringLiteral("integer primary key");
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        auto &slot = m_servers[engine];
        if (!slot) {
            slot = std::make_unique<EngineServer>();
            slot->start(engine);
        }
        SERVER_OR_END(*slot);
        UseServer(slot->server.port());
        m_tokens.clear();
        const QString digest = CMd5Digest().HexDigest(QStringLiteral("619"));
        for (int s = 0; s < kSessions; ++s) {
            CSendData login = request(REQ_LOGIN);
            login.CtrlName = QStringLiteral("管理员");
            login.KeyValue = digest;
            CGetData reply;
            QCOMPARE(SendRequest(reply, login), 1);
            QCOMPARE(reply.Status, 1);
            m_tokens << reply.Token;
        }
    }

    void cleanup()
    {
        StopReconnecting();
        QTRY_COMPARE_WITH_TIMEOUT(RunningRequestThreads(), 0, 30000);
    }

    // Eight sessions add records numbered by the designer's rule at once: every add lands and
    // every number is given once, with and without the number as the table's key, and when the
    // sessions spell the table's name in different ways ("%1" is the engine's schema).
    void selfNumbersStayUnique_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QStringList>("spellings");
        const QStringList one{QStringLiteral("Numbered")};
        QTest::newRow("number beside a counter key") << QStringLiteral("ID %1, NO varchar(20), Who int")
                                                     << QStringLiteral("ID") << one;
        QTest::newRow("number is the key") << QStringLiteral("NO varchar(20) primary key, Who int")
                                           << QStringLiteral("NO") << one;
        QTest::newRow("table spelled three ways")
            << QStringLiteral("ID %1, NO varchar(20), Who int") << QStringLiteral("ID")
            << QStringList{QStringLiteral("Numbered"), QStringLiteral("%1.Numbered"),
                           QStringLiteral("\"numbered\"")};
    }

    void selfNumbersStayUnique()
    {
        QFETCH(QString, columns);
        QFETCH(QString, keyField);
        QFETCH(QStringList, spellings);
        constexpr int kAdds = 25;
        QVERIFY(exec({QStringLiteral("drop table if exists Numbered"),
                      QStringLiteral("create table Numbered(%1)").arg(columns.arg(counter()))}));
        const QString schema = isPostgres() ? QStringLiteral("public") : QStringLiteral("main");
        std::atomic<int> failed{0};
        QString firstFailure;
        std::mutex failureLock;
        runSessions(m_tokens, [&](int session, int token) {
            for (int i = 0; i < kAdds; ++i) {
                QString table = spellings.at(session % spellings.size());
                table.replace(QStringLiteral("%1"), schema);
                CSendData add = save(REQ_ADD_RECORD, table, keyField, {},
                                     contents({{QStringLiteral("Who"), QString::number(session)}}));
                add.AutoField = QStringLiteral("NO");
                add.AutoRule = QStringLiteral("select 'N-' || (count(*)+1) from Numbered");
                const auto reply = sendAs(token, add);
                if (!reply || reply->Status != 1) {
                    ++failed;
                    std::lock_guard<std::mutex> locker(failureLock);
                    if (firstFailure.isEmpty())
                        firstFailure = reply ? reply->Message : QStringLiteral("no reply");
                }
            }
        });
        const QStringList numbers = rows(QStringLiteral("select NO from Numbered"), {QStringLiteral("NO")});
        const int distinct = int(QSet<QString>(numbers.cbegin(), numbers.cend()).size());
        QVERIFY2(failed == 0, qPrintable(QStringLiteral("%1 adds failed: %2").arg(failed).arg(firstFailure)));
        QCOMPARE(numbers.size(), kSessions * kAdds);
        QCOMPARE(numbers.size() - distinct, 0); // numbers stored more than once
    }

    // An empty value leaves a field NULL only when the field is NULL at the moment of the save: a
    // save that comes while another change of the record is under way waits for it, and then
    // empties what that change filled (the number to NULL, the text to empty) instead of keeping
    // it. Each half fails on its own when the save decides from the record as it was before.
    void nullSkipDecidedInsideTheSave()
    {
        QVERIFY(exec({QStringLiteral("drop table if exists Pair"),
                      QStringLiteral("create table Pair(ID int primary key, N int, T varchar(10), "
                                     "Other varchar(10))"),
                      QStringLiteral("insert into Pair(ID) values(1)")}));
        std::unique_ptr<CGetData> saved;
        bool reached = false;
        {
            // Another program's change of the record, committed only once the save is under way.
            adodb::AdoConnection other;
            other.open(server()->connectionString, server()->home.path());
            other.beginTrans();
            other.executeBound(QStringLiteral("update Pair set N=5, T='x' where ID=1"), {});
            RequestThread saving([&] {
                saved = sendAs(m_tokens.at(1), save(REQ_UPDATE_RECORD, QStringLiteral("Pair"), QStringLiteral("ID"),
                                                    QStringLiteral("1"),
                                                    contents({{QStringLiteral("N"), QString()},
                                                              {QStringLiteral("T"), QString()},
                                                              {QStringLiteral("Other"), QStringLiteral("b")}})));
            });
            // Whatever happens here, the change ends and the save is answered.
            const auto ended = qScopeGuard([&] {
                other.close();
                saving.finish();
            });
            reached = saveReachedTheRecord();
            other.commitTrans();
        }
        QVERIFY2(reached, "the save did not come to wait for the record");
        QVERIFY(saved);
        QVERIFY2(saved->Status == 1, qPrintable(saved->Message));
        // The save's own result, and the record as it stays.
        const auto stored = ReplyTextRows(saved->DataXml).value(0);
        QCOMPARE(stored.value(QStringLiteral("N")), QString()); // the number half
        QCOMPARE(stored.value(QStringLiteral("T")), QString()); // the text half
        QCOMPARE(stored.value(QStringLiteral("OTHER")), QStringLiteral("b"));
        QCOMPARE(rows(QStringLiteral("select N, T, Other from Pair"),
                      {QStringLiteral("N"), QStringLiteral("T"), QStringLiteral("Other")}),
                 QStringList{QStringLiteral("||b")});
    }

    // Refusals name their reason: a key that finds no record, an add that leaves its key empty.
    void refusalsSayWhy_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("message"); // what the refusal says, on both engines
        QTest::newRow("update of a gone record") << int(REQ_UPDATE_RECORD) << QStringLiteral("99")
                                                 << contents({{QStringLiteral("Name"), QStringLiteral("x")}})
                                                 << kGone;
        QTest::newRow("delete of a gone record") << int(REQ_DELETE_RECORD) << QStringLiteral("99")
                                                 << QString() << kGone;
        QTest::newRow("add without its key") << int(REQ_ADD_RECORD) << QString()
                                             << contents({{QStringLiteral("Name"), QStringLiteral("x")}})
                                             << QStringLiteral("主键字段ID没有值");
    }

    void refusalsSayWhy()
    {
        QFETCH(int, command);
        QFETCH(QString, keyValue);
        QFETCH(QString, values);
        QFETCH(QString, message);
        QVERIFY(exec({QStringLiteral("drop table if exists Keyed"),
                      QStringLiteral("create table Keyed(ID int primary key, Name varchar(10))"),
                      QStringLiteral("insert into Keyed(ID, Name) values(1, 'a')")}));
        // Several sessions at once: each gets the refusal, and nothing is stored.
        std::atomic<int> refused{0};
        QStringList messages;
        std::mutex lock;
        runSessions(m_tokens, [&](int, int token) {
            const auto reply = sendAs(token, save(command, QStringLiteral("Keyed"), QStringLiteral("ID"),
                                                  keyValue, values));
            if (reply && reply->Status == 0)
                ++refused;
            std::lock_guard<std::mutex> locker(lock);
            messages << (reply ? reply->Message : QStringLiteral("no reply"));
        });
        QCOMPARE(refused.load(), kSessions);
        for (const QString &text : std::as_const(messages))
            QVERIFY2(text.contains(message), qPrintable(text));
        QCOMPARE(rows(QStringLiteral("select ID, Name from Keyed"), {QStringLiteral("ID"), QStringLiteral("NAME")}),
                 QStringList{QStringLiteral("1|a")});
    }

    // A row of a table without a primary key, holding values that do not travel back exactly,
    // is found by its key fields: two sessions that each save another field of it all the time
    // both land every save.
    void noKeyRowSavesBothLand_data()
    {
        QTest::addColumn<QString>("only");   // the engine of the row; empty: both
        QTest::addColumn<QString>("column"); // declaration of the awkward column
        QTest::addColumn<QString>("value");  // its value as an SQL literal
        QTest::newRow("plain") << QString() << QStringLiteral("Extra varchar(10)") << QStringLiteral("'e'");
        QTest::newRow("real") << QString() << QStringLiteral("Extra float") << QStringLiteral("0.1234567891");
        QTest::newRow("timestamp fraction") << QStringLiteral("postgres") << QStringLiteral("Extra timestamp")
                                            << QStringLiteral("'2024-03-05 10:11:12.345678'");
        QTest::newRow("timestamptz fraction") << QStringLiteral("postgres") << QStringLiteral("Extra timestamptz")
                                              << QStringLiteral("'2024-03-05 10:11:12.345678+02'");
        QTest::newRow("time fraction") << QStringLiteral("postgres") << QStringLiteral("Extra time")
                                       << QStringLiteral("'10:11:12.5'");
        QTest::newRow("json") << QStringLiteral("postgres") << QStringLiteral("Extra json")
                              << QStringLiteral("'{\"a\": [1, 2]}'");
        QTest::newRow("date as text") << QStringLiteral("sqlite") << QStringLiteral("Extra date")
                                      << QStringLiteral("'2024-03-05'");
        QTest::newRow("boolean 2") << QStringLiteral("sqlite") << QStringLiteral("Extra boolean")
                                   << QStringLiteral("2");
        QTest::newRow("boolean -1") << QStringLiteral("sqlite") << QStringLiteral("Extra boolean")
                                    << QStringLiteral("-1");
        QTest::newRow("boolean 'true'") << QStringLiteral("sqlite") << QStringLiteral("Extra boolean")
                                        << QStringLiteral("'true'");
    }

    void noKeyRowSavesBothLand()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, only);
        QFETCH(QString, column);
        QFETCH(QString, value);
        if (!only.isEmpty() && only != engine)
            return; // a row written for the other engine: nothing to run here
        constexpr int kRounds = 20;
        QVERIFY(exec({QStringLiteral("drop table if exists Loose"),
                      QStringLiteral("create table Loose(Code varchar(10), A int, B int, %1)").arg(column),
                      QStringLiteral("insert into Loose(Code, A, B, Extra) values('k', 0, 0, %1)").arg(value),
                      QStringLiteral("insert into Loose(Code, A, B, Extra) values('other', 0, 0, %1)").arg(value)}));
        const QString extraBefore = rows(QStringLiteral("select Extra from Loose where Code='k'"), {QStringLiteral("Extra")}).join(u',');
        std::atomic<int> failed{0};
        QString firstFailure;
        std::mutex lock;
        runSessions(m_tokens.mid(0, 2), [&](int session, int token) {
            const QString field = session == 0 ? QStringLiteral("A") : QStringLiteral("B");
            for (int i = 1; i <= kRounds; ++i) {
                const auto reply = sendAs(token, save(REQ_UPDATE_RECORD, QStringLiteral("Loose"), QStringLiteral("Code"),
                                                      QStringLiteral("'k'"), contents({{field, QString::number(i)}})));
                if (!reply || reply->Status != 1) {
                    ++failed;
                    std::lock_guard<std::mutex> locker(lock);
                    if (firstFailure.isEmpty())
                        firstFailure = reply ? reply->Message : QStringLiteral("no reply");
                }
            }
        });
        QVERIFY2(failed == 0, qPrintable(QStringLiteral("%1 saves failed: %2").arg(failed).arg(firstFailure)));
        QCOMPARE(rows(QStringLiteral("select Code, A, B from Loose order by Code"),
                      {QStringLiteral("Code"), QStringLiteral("A"), QStringLiteral("B")}),
                 QStringList({QStringLiteral("k|%1|%1").arg(kRounds), QStringLiteral("other|0|0")}));
        QCOMPARE(rows(QStringLiteral("select Extra from Loose where Code='k'"), {QStringLiteral("Extra")}).join(u','),
                 extraBefore);

        // A delete finds it the same way, and only it.
        const auto deleted = sendAs(m_tokens.first(), save(REQ_DELETE_RECORD, QStringLiteral("Loose"),
                                                           QStringLiteral("Code"), QStringLiteral("'k'")));
        QVERIFY(deleted);
        QCOMPARE(deleted->Status, 1);
        QCOMPARE(rows(QStringLiteral("select Code from Loose"), {QStringLiteral("Code")}), QStringList{QStringLiteral("other")});
    }

    // A real key with more than six decimals names its own row: the key the grid reads from a
    // page, and the key an add hands back, are the row's value exactly.
    void realKeyNamesItsOwnRow_data()
    {
        QTest::addColumn<QString>("only");
        QTest::addColumn<QString>("type");
        QTest::newRow("real") << QStringLiteral("sqlite") << QStringLiteral("real");
        QTest::newRow("float8") << QStringLiteral("postgres") << QStringLiteral("float8");
        QTest::newRow("numeric") << QStringLiteral("postgres") << QStringLiteral("numeric");
    }

    void realKeyNamesItsOwnRow()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, only);
        QFETCH(QString, type);
        if (only != engine)
            return; // a row written for the other engine: nothing to run here
        QVERIFY(exec({QStringLiteral("drop table if exists RealKey"),
                      QStringLiteral("create table RealKey(K %1 primary key, Name varchar(10))").arg(type),
                      QStringLiteral("insert into RealKey(K, Name) values(0.1234567, 'first')"),
                      QStringLiteral("insert into RealKey(K, Name) values(0.123457, 'second')")}));
        const QStringList keys = rows(QStringLiteral("select K, Name from RealKey where Name='first'"),
                                      {QStringLiteral("K")});
        QCOMPARE(keys.size(), 1);
        const QString key = keys.first();

        const auto updated = sendAs(m_tokens.first(), save(REQ_UPDATE_RECORD, QStringLiteral("RealKey"), QStringLiteral("K"),
                                                           key, contents({{QStringLiteral("Name"), QStringLiteral("changed")}})));
        QVERIFY(updated);
        QCOMPARE(updated->Status, 1);
        QCOMPARE(rows(QStringLiteral("select Name from RealKey order by K"), {QStringLiteral("Name")}),
                 QStringList({QStringLiteral("changed"), QStringLiteral("second")}));

        const auto deleted = sendAs(m_tokens.first(), save(REQ_DELETE_RECORD, QStringLiteral("RealKey"), QStringLiteral("K"), key));
        QVERIFY(deleted);
        QCOMPARE(deleted->Status, 1);
        QCOMPARE(rows(QStringLiteral("select Name from RealKey"), {QStringLiteral("Name")}), QStringList{QStringLiteral("second")});

        // The add's own value reaches a numeric column exactly only as decimal text, which the
        // value conversion of saves owns; the key handed back is checked on the binary reals.
        if (type == QLatin1String("numeric"))
            return;
        const auto added = sendAs(m_tokens.first(), save(REQ_ADD_RECORD, QStringLiteral("RealKey"), QStringLiteral("K"), {},
                                                         contents({{QStringLiteral("K"), QStringLiteral("0.7654321")},
                                                                   {QStringLiteral("Name"), QStringLiteral("third")}})));
        QVERIFY(added);
        QCOMPARE(added->Status, 1);
        QCOMPARE(ReplyTextRows(added->DataXml).value(0).value(QStringLiteral("K")).toDouble(), 0.7654321);
    }

    // Another program recreates a table with another key: the server's next save and query see
    // the table as it is now.
    void recreatedTableIsSeen()
    {
        QVERIFY(exec({QStringLiteral("drop table if exists SKX"),
                      QStringLiteral("create table SKX(ID integer primary key, NOTE varchar(10))"),
                      QStringLiteral("insert into SKX(ID, NOTE) values(1, 'old')")}));
        // Every session's connection learns the table as it was.
        for (int token : std::as_const(m_tokens)) {
            const auto saved = sendAs(token, save(REQ_UPDATE_RECORD, QStringLiteral("SKX"), QStringLiteral("ID"),
                                                  QStringLiteral("1"), contents({{QStringLiteral("NOTE"), QStringLiteral("old")}})));
            QVERIFY(saved);
            QCOMPARE(saved->Status, 1);
            QVERIFY(sendAs(token, request(REQ_QUERY, QStringLiteral("select * from SKX"))));
        }

        adodb::AdoConnection other;
        other.open(server()->connectionString, server()->home.path());
        for (const QString &sql : {QStringLiteral("drop table SKX"),
                                   QStringLiteral("create table SKX(CODE varchar(10) primary key, ID int, NOTE float)"),
                                   QStringLiteral("insert into SKX(CODE, ID, NOTE) values('a', 1, 1.5)"),
                                   QStringLiteral("insert into SKX(CODE, ID, NOTE) values('b', 1, 2.5)")})
            other.executeBound(sql, {});
        other.close();

        int wrong = 0;
        int typesWrong = 0;
        for (int token : std::as_const(m_tokens)) {
            const auto query = sendAs(token, request(REQ_QUERY, QStringLiteral("select NOTE from SKX where CODE='b'")));
            QVERIFY(query);
            // NOTE is a number now: a float column in the document's TYPE.
            if (!query->DataXml.contains(QLatin1String("TYPE=\"5\"")))
                ++typesWrong;
            const auto saved = sendAs(token, save(REQ_UPDATE_RECORD, QStringLiteral("SKX"), QStringLiteral("CODE"),
                                                  QStringLiteral("'a'"), contents({{QStringLiteral("NOTE"), QStringLiteral("7.5")}})));
            QVERIFY(saved);
            if (saved->Status != 1
                || rows(QStringLiteral("select count(*) as N from SKX where NOTE=2.5"), {QStringLiteral("N")})
                       != QStringList{QStringLiteral("1")})
                ++wrong;
            QVERIFY(exec({QStringLiteral("update SKX set NOTE=2.5 where CODE='b'")}));
        }
        QCOMPARE(typesWrong, 0);
        QCOMPARE(wrong, 0);
    }

    void cleanupTestCase() { m_servers.clear(); }
};

QTEST_MAIN(TestConcurrentSaves)
#include "tst_concurrentsaves.moc"
