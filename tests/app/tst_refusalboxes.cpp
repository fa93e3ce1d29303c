// Requests that the data service refuses say why, in the stand-alone setting (the in-process data
// service the client's requests run on) and through lumo-server on both engines: a list save whose
// row names no key column or no key value (an icon view's 清空方案 without its key column), an
// import document with a character a document cannot carry, and record requests without their
// table or key; an upload whose name cannot give a stored name (no extension, nothing after its
// last ":", a path in its extension); a sub-department past the last of the 62 codes a department's
// sub-departments take. A refusal with an empty message is shown to nobody (ReplyFailureShown), so
// the user would see nothing at all.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "data/RightsRequests.h"
#include "tests/common/TempHome.h"
#include "tests/data/service/ServiceDb.h"
#include "tests/net/EngineServers.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerUsers.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <map>

namespace {

const QStringList kSetUp = {
    QStringLiteral("create table Goods(ID int primary key, NAME varchar(20), QTY int, POS varchar(20))"),
    QStringLiteral("insert into Goods values(1, 'nut', 3, '')"),
};

// A list save of one row of Goods written over (STATUS 1) with its key field and value.
QString listDocument(const QString &table, const QString &keyField, const QString &keyValue)
{
    return QStringLiteral("<CONTENTS><ITEM LIST=\"%1\" ID=\"0\" CTRLNAME=\"Icons\" SELFAUTOFIELD=\"\" "
                          "AUTOFIELDREGULATION=\"\"><ROW STATUS=\"1\" KEYFIELD=\"%2\" KEYVAL=\"%3\">"
                          "<ITEM KEY=\"POS\"></ITEM></ROW></ITEM></CONTENTS>")
        .arg(table, keyField, keyValue);
}

} // namespace

class TestRefusalBoxes : public QObject {
    Q_OBJECT
    ServiceDb m_local;
    EngineServers m_servers;
    std::map<QString, int> m_tokens; // 管理员's session on each engine's server

    // The reply of the request in the row's setting; null (the test ended) when it cannot run.
    std::unique_ptr<CGetData> send(CSendData request)
    {
        QFETCH_GLOBAL(QString, setting);
        QFETCH_GLOBAL(QString, engine);
        if (setting == QLatin1String("stand-alone")) {
            QString failure;
            bool missing = false;
            CLocalDataService *service = m_local.service(engine, &failure, &missing);
            if (!service) {
                qWarning("%s", qPrintable(failure));
                return nullptr;
            }
            for (const QString &sql : kSetUp)
                service->Connection().Execute(sql); // the table stays from the first use
            return service->ExecuteRequest(&request, SessionContext{});
        }
        EngineServer *server = m_servers.get(engine, {}, kSetUp);
        if (!server) {
            qWarning("%s", qPrintable(m_servers.failed(engine).failure));
            return nullptr;
        }
        int &token = m_tokens.try_emplace(engine, -1).first->second;
        if (token < 0)
            token = LoginAs(QStringLiteral("管理员"), QStringLiteral("619"));
        return SendWithToken(token, request);
    }

    // The reply is a refusal whose message holds each of the parts.
    static void checkRefusal(const CGetData *reply, const QStringList &parts)
    {
        QVERIFY(reply);
        QCOMPARE(reply->Status, int(REPLY_FAILED));
        QVERIFY2(ReplyFailureShown(*reply), "an empty message: the user is shown nothing");
        for (const QString &part : parts)
            QVERIFY2(reply->Message.contains(part), qPrintable(part + QStringLiteral(" not in: ") + reply->Message));
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("engine");
        QTest::newRow("stand-alone") << QStringLiteral("stand-alone") << QStringLiteral("sqlite");
        QTest::newRow("network sqlite") << QStringLiteral("network") << QStringLiteral("sqlite");
        QTest::newRow("network postgres") << QStringLiteral("network") << QStringLiteral("postgres");
    }
    void init()
    {
        QFETCH_GLOBAL(QString, setting);
        QFETCH_GLOBAL(QString, engine);
        if (setting == QLatin1String("network") && engine == QLatin1String("postgres")
            && DbTestEngine::serverConnectionString().isEmpty())
            END_FOR_DATABASE(true, DbTestEngine::missingServerReason());
    }
    void cleanupTestCase()
    {
        m_servers.clear();
        m_local.reset();
    }

    // A list save (an icon view's 清空方案 or 保存方案) whose row does not say which record it
    // writes over names what it lacks, and the row and list.
    void listRowWithoutItsKeySaysWhat_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("no key column") << listDocument("Goods", "", "")
                                       << QStringList{"Goods", "第1行", "关键字段"};
        QTest::newRow("no key value") << listDocument("Goods", "ID", "")
                                      << QStringList{"Goods", "第1行", "关键字段ID的值"};
        QTest::newRow("no table") << listDocument("", "ID", "1") << QStringList{"数据表名"};
    }
    void listRowWithoutItsKeySaysWhat()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, parts);
        CSendData request;
        request.Command = REQ_SAVE_LIST;
        request.Contents = document;
        const auto reply = send(request);
        if (!reply)
            QFAIL("no reply");
        checkRefusal(reply.get(), parts);
    }

    // An import document with a control character (no document may carry one) names the
    // reader's reason and the row and column where it stands.
    void importWithAControlCharacterSaysWhere_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("parts");
        const QString document = QStringLiteral("<Contents><FIELD><COL>ID</COL><COL>NAME</COL></FIELD>"
                                                "<ROW SHEETROW=\"2\"><ID>7</ID><NAME>ok</NAME></ROW>"
                                                "<ROW SHEETROW=\"3\"><ID>8</ID><NAME>a%1b</NAME></ROW></Contents>");
        QTest::newRow("U+0001") << document.arg(QChar(0x01)) << QStringList{"第3行", "NAME"};
        QTest::newRow("U+001B") << document.arg(QChar(0x1b)) << QStringList{"第3行", "NAME"};
        QTest::newRow("not closed") << QStringLiteral("<Contents><FIELD><COL>ID</COL></FIELD><ROW SHEETROW=\"2\"><ID>7")
                                    << QStringList{"导入的数据"};
    }
    void importWithAControlCharacterSaysWhere()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, parts);
        CSendData request;
        request.Command = REQ_IMPORT_ROWS;
        request.TableName = QStringLiteral("Goods");
        request.KeyField = QStringLiteral("ID");
        request.Contents = document;
        const auto reply = send(request);
        if (!reply)
            QFAIL("no reply");
        checkRefusal(reply.get(), parts);
    }

    // Record requests that do not name their table, key field or key value say which they lack.
    void recordRequestWithoutItsKeySaysWhat_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<QString>("missing");
        QTest::newRow("add, no table") << int(REQ_ADD_RECORD) << "" << "ID" << "" << "数据表名";
        QTest::newRow("cascade delete, no table") << int(REQ_CASCADE_DELETE) << "" << "ID" << "1" << "数据表名";
        QTest::newRow("cascade delete, no key field") << int(REQ_CASCADE_DELETE) << "Goods" << "" << "1" << "关键字段";
        QTest::newRow("cascade delete, no key value") << int(REQ_CASCADE_DELETE) << "Goods" << "ID" << "" << "关键字段的值";
        QTest::newRow("update, no key value") << int(REQ_UPDATE_RECORD) << "Goods" << "ID" << "" << "关键字段的值";
    }
    // An upload whose name cannot give a stored name says why, naming the file.
    void refusedUploadNameSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("trailing dot") << "trailing." << "扩展名为空";
        QTest::newRow("colon at the end") << "name:" << "以“:”结尾";
        QTest::newRow("path in the extension") << "x.y/../z" << "含有路径符号";
        QTest::newRow("backslash in the extension") << "x.y\\z" << "含有路径符号";
    }
    void refusedUploadNameSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        TempHome home;
        const QString source = home.file(QStringLiteral("source.bin"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("bytes") == 5);
        file.close();
        CSendData request;
        request.Command = REQ_UPLOAD_FILE;
        request.CtrlName = source;
        request.KeyValue = name;
        request.Blob = QByteArray("bytes");
        const auto reply = send(request);
        if (!reply)
            QFAIL("no reply");
        checkRefusal(reply.get(), {reason, name});
    }

    // The 63rd sub-department of a department: its code would be past "z", and the refusal says
    // so, naming the department.
    void sixtyThirdSubDepartmentSaysWhy()
    {
        const QString alphabet = QString::fromLatin1(kGroupCodeAlphabet);
        QCOMPARE(alphabet.size(), 62);
        CSendData parent;
        parent.Command = REQ_ADD_GROUP;
        parent.KeyValue = QStringLiteral("00");
        parent.TableName = QStringLiteral("满的部门%1").arg(QDateTime::currentMSecsSinceEpoch());
        const auto made = send(parent);
        if (!made)
            QFAIL("no reply");
        QCOMPARE(made->Status, 1);
        const QString code = made->TotalsXml;
        for (int i = 0; i < alphabet.size(); ++i) {
            CSendData child;
            child.Command = REQ_ADD_GROUP;
            child.KeyValue = code;
            child.TableName = QStringLiteral("下级%1").arg(i);
            const auto added = send(child);
            QVERIFY(added);
            QCOMPARE(added->Status, 1);
            QCOMPARE(added->TotalsXml, code + alphabet.at(i));
        }
        CSendData last;
        last.Command = REQ_ADD_GROUP;
        last.KeyValue = code;
        last.TableName = QStringLiteral("第63个");
        const auto refused = send(last);
        if (!refused)
            QFAIL("no reply");
        checkRefusal(refused.get(), {parent.TableName, QStringLiteral("已经用完"), QStringLiteral("第63个")});
    }

    // A button's statement tells the rows its changes changed, so that a change of no row is not
    // told as done ("SQL加量" over a row that is not there): 0 then, the count otherwise, -1 for a
    // statement that changes none by its kind.
    void buttonStatementTellsTheRowsItChanged_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("changed");
        QTest::newRow("no row") << "update Goods set QTY=QTY+1 where ID=-1" << 0;
        QTest::newRow("one row") << "update Goods set QTY=QTY+1 where ID=1" << 1;
        QTest::newRow("a read") << "select count(*) from Goods" << -1;
    }
    void buttonStatementTellsTheRowsItChanged()
    {
        QFETCH(QString, sql);
        QFETCH(int, changed);
        CSendData request;
        request.Command = REQ_EXECUTE_SQL;
        request.Sql = sql;
        request.PageSize = 1;
        const auto reply = send(request);
        if (!reply)
            QFAIL("no reply");
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->RecordCount, changed);
    }

    void recordRequestWithoutItsKeySaysWhat()
    {
        QFETCH(int, command);
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        QFETCH(QString, keyValue);
        QFETCH(QString, missing);
        CSendData request;
        request.Command = command;
        request.TableName = table;
        request.KeyField = keyField;
        request.KeyValue = keyValue;
        request.Contents = QStringLiteral("<Contents><ITEM KEY=\"NAME\">bolt</ITEM></Contents>");
        const auto reply = send(request);
        if (!reply)
            QFAIL("no reply");
        checkRefusal(reply.get(), {missing});
    }
};

QTEST_MAIN(TestRefusalBoxes)
#include "tst_refusalboxes.moc"
