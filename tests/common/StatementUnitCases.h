#pragma once
// The statement texts of one request as the data service runs them, the same stand-alone and
// through lumo-server, on both engines: a text is one unit (when a statement fails or is refused
// none stays, and the reply says why; the asynchronous button's REQ_EXECUTE_COUNT answers as the
// synchronous one's REQ_EXECUTE_SQL), a button's statement runs only with every "?name" value,
// and a window opened read-only writes nothing. Each row starts from a table UT(ID, Name) holding
// (1,'a') and (2,'b') and names the names UT holds afterwards, in key order.
#include "data/CSendData.h"
#include "data/ReadOnlyWindow.h"
#include "data/RequestCode.h"

#include <QString>
#include <QTest>

namespace statementunit {

inline const QString kCreateTable = QStringLiteral("create table UT (ID int primary key, Name varchar(20))");
inline const QString kFillTable = QStringLiteral("insert into UT values (1,'a'), (2,'b')");
inline const QString kNamesQuery = QStringLiteral("select Name from UT order by ID");

// Adds the columns command, sql, contents, readOnly, status, message (the reply's message holds
// it; empty: none) and stored, and the rows.
inline void AddRows()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("contents");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    const QString missingTable = QStringLiteral("update UT set Name='partial' where ID=2; select * from nosuchtable");
    const QString duplicate = QStringLiteral("insert into UT values (3,'first'); insert into UT values (3,'dup')");
    for (int command : {int(REQ_QUERY), int(REQ_EXECUTE_SQL), int(REQ_EXECUTE_COUNT)}) {
        const QByteArray code = QByteArray::number(command) + ' ';
        QTest::newRow(code + "missing table") << command << missingTable << QString() << false << 0
                                              << "nosuchtable" << "a,b";
        QTest::newRow(code + "missing table after go")
            << command << QString(missingTable).replace(u';', QStringLiteral("\ngo\n")) << QString() << false << 0
            << "nosuchtable" << "a,b";
        QTest::newRow(code + "duplicate key") << command << duplicate << QString() << false << 0 << "" << "a,b";
        QTest::newRow(code + "all succeed")
            << command << QStringLiteral("update UT set Name='c' where ID=2; insert into UT values (3,'d')")
            << QString() << false << 1 << "" << "a,c,d";
    }
    QTest::newRow("87 one failing statement") << int(REQ_EXECUTE_COUNT) << QStringLiteral("select * from no_such_table")
                                              << QString() << false << 0 << "no_such_table" << "a,b";

    // A button's statement with its values beside it.
    const QString missingValues = QStringLiteral("参数替换不全,命令执行退出");
    const QString button = QStringLiteral("insert into UT select 3, ?v");
    for (int command : {int(REQ_EXECUTE_SQL), int(REQ_EXECUTE_COUNT)}) {
        const QByteArray code = QByteArray::number(command) + ' ';
        QTest::newRow(code + "unreadable values") << command << button << "<Contents><ITEM KEY=\"v\">5" << false
                                                  << 0 << missingValues << "a,b";
        QTest::newRow(code + "name without a value") << command << button
                                                     << "<Contents><ITEM KEY=\"w\">5</ITEM></Contents>" << false
                                                     << 0 << missingValues << "a,b";
        QTest::newRow(code + "every value") << command << button << "<Contents><ITEM KEY=\"V\">5</ITEM></Contents>"
                                            << false << 1 << "" << "a,b,5";
    }

    // From a window opened read-only: the engine refuses what would write, a write hidden behind
    // a read too; reads run.
    const QString readOnly = QStringLiteral("您的权限不允许修改");
    for (int command : {int(REQ_QUERY), int(REQ_EXECUTE_SQL), int(REQ_EXECUTE_COUNT)}) {
        const QByteArray code = QByteArray::number(command) + " read-only ";
        const auto add = [&](const char *name, const QString &sql, int status, const QString &message) {
            QTest::newRow(code + name) << command << sql << QString() << true << status << message << "a,b";
        };
        add("update", QStringLiteral("update UT set Name='x' where ID=1"), 0, readOnly);
        add("read, then delete", QStringLiteral("select * from UT; delete from UT"), 0, readOnly);
        add("own transaction", QStringLiteral("begin; update UT set Name='x'; commit"), 0, readOnly);
        add("drop the table", QStringLiteral("drop table UT"), 0, readOnly);
        add("read", QStringLiteral("select Name from UT where ID=1"), 1, QString());
        add("missing table", QStringLiteral("select * from nosuchtable"), 0, QStringLiteral("nosuchtable"));
    }

    // Transaction control is found as the engine reads the text, behind a comment too: such a
    // text runs as written (a failure leaves nothing behind here, and the reply says that what it
    // committed before would stay), and a read-only window refuses it. SET TRANSACTION is
    // PostgreSQL's alone: SQLite cannot prepare it, and the text fails whole with the engine's
    // reason, so only what stays is compared for it.
    for (const char *control : {"commit", "end", "rollback", "savepoint s", "release s", "set transaction read write",
                                "set /* c */ transaction read write", "begin"}) {
        const QString word = QString::fromLatin1(control);
        const bool postgresOnly = word.startsWith(QLatin1String("set"));
        QTest::newRow(("comment before " + word).toUtf8())
            << int(REQ_EXECUTE_SQL)
            << QStringLiteral("/* c */ %1; update UT set Name='x' where ID=1; select * from nosuchtable").arg(word)
            << QString() << false << 0 << (postgresOnly ? QString() : QStringLiteral("出错之前已提交的修改保留"))
            << "a,b";
        QTest::newRow(("read-only, comment before " + word).toUtf8())
            << int(REQ_QUERY) << QStringLiteral("/* c */ %1; update UT set Name='x' where ID=1").arg(word) << QString()
            << true << 0 << (postgresOnly ? QString() : readOnly) << "a,b";
    }
}

// The row of AddRows the test function runs: its request, and what the reply and UT then hold.
struct Row {
    CSendData request;
    int status = 0;
    QString message;
    QString stored;
};

inline Row Fetch()
{
    QFETCH(int, command);
    QFETCH(QString, sql);
    QFETCH(QString, contents);
    QFETCH(bool, readOnly);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    Row row{{}, status, message, stored};
    row.request.Command = command;
    row.request.Sql = sql;
    row.request.Contents = contents;
    if (readOnly)
        MarkFromReadOnlyWindow(row.request);
    return row;
}

} // namespace statementunit
