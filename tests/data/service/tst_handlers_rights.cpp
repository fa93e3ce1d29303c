// Departments, users and rights requests on SQLite and PostgreSQL: the department code sequence,
// subtree deletes by case-sensitive prefix, the default password, the rights reset and the
// transactional edits.
#include "admin/digest/CMd5Digest.h"
#include "admin/digest/DefaultPassword.h"
#include "data/RightsRequests.h"
#include "data/SessionContext.h"
#include "platform/ProfileFile.h"
#include "tests/common/TempHome.h"
#include "tests/data/service/HandlersFixture.h"
#include "foundation/ProcessFacts.h"

#include <QFile>
#include <QTest>

using namespace handlers;

// The tests share one database holder and one temporary program directory. Those that use the
// database call seed first and so do not depend on rows left by others, but the password setting
// lives in a file in that directory and has to be removed by the test that writes it.
class TestHandlersRights : public QObject {
    Q_OBJECT
    ServiceDb m_db;
    // Stands in for the program directory, so the system.ini that DefaultUserPassword reads is the
    // one these tests write or delete.
    TempHome m_home;

    // Leaves one department, the top-level one with code 00, and one System row, with no users,
    // rights or nodes. Counts in the tests include that department, and saveGroupRights needs the
    // System row because it checks the LastTime stamped there.
    void seed(CLocalDataService *svc)
    {
        for (const char *table : {"UserList", "UserOption", "UserFuction", "model", "System"})
            QVERIFY(exec(svc->Connection(), QStringLiteral("delete from %1").arg(QLatin1String(table))));
        QVERIFY(exec(svc->Connection(), SeedDepartmentStatement()));
        QVERIFY(exec(svc->Connection(), QStringLiteral("Insert into System(MainWndCaption) values('x')")));
    }

    // The new department's name goes in TableName and the parent's code in KeyValue. On success
    // TotalsXml of the reply holds the new code and FileName the new row's AutoID.
    std::unique_ptr<CGetData> addGroup(CLocalDataService *svc, const QString &name, const QString &parent)
    {
        CSendData r = request(REQ_ADD_GROUP);
        r.TableName = name;
        r.KeyValue = parent;
        return run(svc, r);
    }

    // Puts one department, one user and one right under the same code, named after it: 001 gives
    // d001 and u001. A delete by code can then be checked in all three tables. It adds rows for
    // this code alone, not for codes below it.
    void insertSubtreeRows(CLocalDataService *svc, const QString &code)
    {
        CDbConnection &db = svc->Connection();
        QVERIFY(exec(db, QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel) "
                                        "values('d%1','%1','x')").arg(code)));
        QVERIFY(exec(db, QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) "
                                        "values('u%1','%1','')").arg(code)));
        QVERIFY(exec(db, QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID) "
                                        "values('d%1','%1',1)").arg(code)));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    // Runs before each test function and data row, so the program directory is set before a
    // request looks for system.ini.
    void init() { g_process.ProgramDir = m_home.path(); }
    void cleanupTestCase() { m_db.reset(); }

    // A code is the parent's code plus one character, and the next code follows the highest one
    // among the children. With no child yet, parent 00 gives 000.
    void nextGroupCode_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("next");
        QTest::newRow("first") << "00" << "" << "000";
        QTest::newRow("digit") << "00" << "003" << "004";
        // The characters run through digits, capitals and small letters, so 9 is followed by A and
        // Z by a.
        QTest::newRow("after 9") << "00" << "009" << "00A";
        QTest::newRow("after Z") << "00" << "00Z" << "00a";
        // The character z is the last one: the result is empty instead of growing longer or
        // starting over. A last character outside the alphabet, such as the hyphen in the next
        // row, gives an empty result too.
        QTest::newRow("after z") << "00" << "00z" << "";
        QTest::newRow("foreign") << "00" << "00-" << "";
    }
    void nextGroupCode()
    {
        QFETCH(QString, parent);
        QFETCH(QString, max);
        QFETCH(QString, next);
        QCOMPARE(NextGroupCode(parent, max), next);
    }

    // 62 children in the code alphabet's order, read back through the database's Max.
    void addGroupSequence()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        // The database's Max must order the codes as this alphabet does. Under a locale order that
        // sorts a before Z, the highest code would be misjudged and a code already in use handed
        // out again.
        const QString alphabet = QString::fromLatin1(kGroupCodeAlphabet);
        for (int i = 0; i < alphabet.size(); ++i) {
            auto reply = addGroup(svc, QStringLiteral("部门%1").arg(i), QStringLiteral("00"));
            QCOMPARE(reply->Status, 1);
            QCOMPARE(reply->TotalsXml, QStringLiteral("00") + alphabet.at(i));
            // FileName carries the new AutoID, which later requests use as their key.
            QVERIFY(reply->FileName.toInt() > 0);
        }
        // The 63rd child finds no character after z and is refused, so the count below stays at 62
        // children plus the seeded department.
        auto full = addGroup(svc, QStringLiteral("多余"), QStringLiteral("00"));
        QCOMPARE(full->Status, 0);
        QCOMPARE(scalar(svc->Connection(), QStringLiteral("select count(*) from UserOption")),
                 QStringLiteral("63"));
        // Ten digits and 26 capitals come before a, so 00a belongs to the child numbered 36. Child
        // 10 has 00A, and a comparison that ignored case could return that one instead.
        QCOMPARE(scalar(svc->Connection(),
                        QStringLiteral("select GroupName from UserOption where GroupLevel='00a'")),
                 QStringLiteral("部门36"));
    }

    void deleteGroupByCaseSensitivePrefix()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        // Deleting 001 takes 0010 and 001A with it, and 00A takes 00A0. 00a and 00a0 differ from
        // 00A in case alone, which SQLite's LIKE ignores for ASCII letters by default. 0% contains
        // a LIKE wildcard and 002 is a plain sibling; both have to stay.
        for (const char *code : {"001", "0010", "001A", "002", "00A", "00A0", "00a", "00a0", "0%"})
            insertSubtreeRows(svc, QString::fromLatin1(code));
        CSendData r = request(REQ_DELETE_GROUP);
        r.KeyValue = QStringLiteral("00A");
        QCOMPARE(run(svc, r)->Status, 1);
        r.KeyValue = QStringLiteral("001");
        QCOMPARE(run(svc, r)->Status, 1);
        // Listed in byte order, where the percent sign comes before the digits and 2 before a.
        const QStringList left{QStringLiteral("0%"), QStringLiteral("002"), QStringLiteral("00a"),
                               QStringLiteral("00a0")};
        CDbConnection &db = svc->Connection();
        for (const char *table : {"UserList", "UserFuction"})
            QCOMPARE(rows(db, QStringLiteral("select GroupLevel from %1 order by GroupLevel")
                                  .arg(QLatin1String(table))),
                     left);
        // The seeded department 00 is left out of the comparison because the other two tables have
        // no row for it.
        QCOMPARE(rows(db, QStringLiteral("select GroupLevel from UserOption where GroupLevel<>'00' "
                                         "order by GroupLevel")),
                 left);
    }

    // An empty, root, top-level or malformed code deletes nothing (an empty prefix matched every
    // department); a move needs two department codes.
    void badDepartmentCodesChangeNothing_data()
    {
        // The column "moves" says whether the code is accepted as the target of a move. For a
        // delete, each of these codes is refused.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("moves");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("root") << "0" << false;
        // The top-level department cannot be deleted, but users may be moved into it.
        QTest::newRow("top level") << "00" << true;
        QTest::newRow("pattern") << "0%" << false;
        QTest::newRow("blank") << "00 " << false;
    }
    void badDepartmentCodesChangeNothing()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QFETCH(QString, code);
        QFETCH(bool, moves);
        seed(svc);
        // Gives a delete that reaches too far something to remove: an empty code taken as a prefix
        // would match 001 and its user.
        insertSubtreeRows(svc, QStringLiteral("001"));
        CDbConnection &db = svc->Connection();
        // Adds both tables into one number, here one user and two departments, so a loss in either
        // shows up as a change.
        const QString count = QStringLiteral("select (select count(*) from UserList) + "
                                             "(select count(*) from UserOption)");
        const QString before = scalar(db, count);
        CSendData remove = request(REQ_DELETE_GROUP);
        remove.KeyValue = code;
        const auto refused = run(svc, remove);
        QCOMPARE(refused->Status, 0);
        QVERIFY(!refused->Message.isEmpty());
        QCOMPARE(scalar(db, count), before);

        // Works on the user the refused delete left in place. KeyValue is the target department,
        // KeyField the present one and TableName the user's name.
        CSendData move = request(REQ_MOVE_USERS);
        move.KeyValue = code;
        move.KeyField = QStringLiteral("001");
        move.TableName = QStringLiteral("u001");
        QCOMPARE(run(svc, move)->Status, moves ? 1 : 0);
        // A refused move leaves the user in 001, an accepted one puts it under the given code.
        QCOMPARE(scalar(db, QStringLiteral("select GroupLevel from UserList where UserName='u001'")),
                 moves ? code : QStringLiteral("001"));
    }

    void addUserGetsDefaultPasswordDigest()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        // Without the file there is no DefaultPassword setting, so the built-in password applies.
        QFile::remove(m_home.file(QStringLiteral("system.ini")));
        CSendData r = request(REQ_ADD_USER);
        // The name holds a quote and a complete SQL statement. It has to be stored character for
        // character; if it were pasted into the SQL, the insert would break or the table would be
        // emptied.
        r.KeyField = QStringLiteral("李四'); delete from UserList; --");
        r.KeyValue = QStringLiteral("000");
        auto reply = run(svc, r);
        QCOMPARE(reply->Status, 1);
        const QString digest619 = CMd5Digest().HexDigest(QStringLiteral("619"));
        // Expects exactly one row, whose AutoID is the one returned in FileName and whose
        // TheOption holds the digest, not the password itself.
        QCOMPARE(rows(svc->Connection(), QStringLiteral("select AutoID,UserName,GroupLevel,TheOption "
                                                        "from UserList")),
                 QStringList{reply->FileName + u'|' + r.KeyField + QStringLiteral("|000|") + digest619});

        // The setting replaces the built-in password.
        WritePrivateProfileString(QStringLiteral("BaseSet"), QStringLiteral("DefaultPassword"),
                                  QStringLiteral("新密码"), m_home.file(QStringLiteral("system.ini")));
        // Checks that the setting is read from the file before relying on it: the digest expected
        // below is computed from the same function and would agree with the built-in password as
        // well.
        QCOMPARE(DefaultUserPassword(), QStringLiteral("新密码"));
        r.KeyField = QStringLiteral("王五");
        QCOMPARE(run(svc, r)->Status, 1);
        QCOMPARE(scalar(svc->Connection(),
                        QStringLiteral("select TheOption from UserList where UserName='王五'")),
                 CMd5Digest().HexDigest(DefaultUserPassword()));
        // The directory is shared by the test functions, and resetRights expects the digest of the
        // built-in password.
        QFile::remove(m_home.file(QStringLiteral("system.ini")));
    }

    void resetRights()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        // A department, a user and a right which the reset has to remove.
        insertSubtreeRows(svc, QStringLiteral("001"));
        // One node for each NodeType from 0 to 6 except 3, to show which types receive a right.
        QVERIFY(exec(db, QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values"
                                        "(1,0,'根',0),(2,1,'目录',1),(3,1,'窗口',2),(4,3,'报表',4),"
                                        "(5,3,'隐藏',5),(6,1,'其他',6)")));
        CSendData reset = request(REQ_RESET_RIGHTS);
        QCOMPARE(run(svc, reset)->Status, 1);
        // The reset leaves a single department, 00, with the design right, and below it a single
        // user holding the default password's digest.
        QCOMPARE(rows(db, QStringLiteral("select GroupName,GroupLevel,ParentLevel,MayDesign from UserOption")),
                 QStringList{QStringLiteral("管理员部门|00|0|1")});
        QCOMPARE(rows(db, QStringLiteral("select UserName,GroupLevel,TheOption from UserList")),
                 QStringList{QStringLiteral("管理员|00|") + CMd5Digest().HexDigest(QStringLiteral("619"))});
        // Nodes 1, 2, 3 and 5, of types 0, 1, 2 and 5, get a right that shows them and restricts
        // nothing. Nodes 4 and 6, of types 4 and 6, get no row. ParentID, NodeName and NodeType
        // are copied from the node.
        QCOMPARE(rows(db, QStringLiteral("select GroupName,GroupLevel,ID,ParentID,NodeName,NodeType,"
                                         "NodeShow,ReadOnly,NoAdd,NoDelete from UserFuction order by ID")),
                 (QStringList{QStringLiteral("管理员部门|00|1|0|根|0|1|0|0|0"),
                              QStringLiteral("管理员部门|00|2|1|目录|1|1|0|0|0"),
                              QStringLiteral("管理员部门|00|3|1|窗口|2|1|0|0|0"),
                              QStringLiteral("管理员部门|00|5|3|隐藏|5|1|0|0|0")}));
    }

    void usersAndGroupEdits()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        // The first child of 00, so its code is 000, which the rows and requests below use.
        auto group = addGroup(svc, QStringLiteral("销售部"), QStringLiteral("00"));
        QCOMPARE(group->Status, 1);
        // The first row matches the department in both name and code, the second in code alone and
        // the third in name alone. A rename may change just the first.
        QVERIFY(exec(db, QStringLiteral("insert into UserFuction(GroupName,GroupLevel,ID) values"
                                        "('销售部','000',1),('旧名','000',2),('销售部','001',3)")));
        // TableName is the new name, CtrlName the old one, KeyField the code and KeyValue the
        // AutoID. The AutoID finds the department row, while the old name and code together find
        // its rights.
        CSendData rename = request(REQ_RENAME_GROUP);
        rename.TableName = QStringLiteral("市场部");
        rename.CtrlName = QStringLiteral("销售部");
        rename.KeyField = QStringLiteral("000");
        rename.KeyValue = group->FileName;
        QCOMPARE(run(svc, rename)->Status, 1);
        QCOMPARE(rows(db, QStringLiteral("select GroupName from UserFuction order by ID")),
                 (QStringList{QStringLiteral("市场部"), QStringLiteral("旧名"), QStringLiteral("销售部")}));
        QCOMPARE(scalar(db, QStringLiteral("select GroupName from UserOption where GroupLevel='000'")),
                 QStringLiteral("市场部"));
        // The key must be a number as a whole. Text that merely contains a condition is refused
        // instead of widening the rename to other departments.
        rename.KeyValue = QStringLiteral("1 or 1=1");
        auto refused = run(svc, rename);
        QCOMPARE(refused->Status, 0);

        CSendData options = request(REQ_SET_GROUP_OPTIONS);
        options.KeyValue = group->FileName;
        // StampGroupLevel is written to MayDesign, CtrlName to NavigateName and TableName to
        // AutoSet, as the query below shows.
        options.StampGroupLevel = 1;
        options.CtrlName = QStringLiteral("导航一");
        options.TableName = QStringLiteral("1;2");
        QCOMPARE(run(svc, options)->Status, 1);
        QCOMPARE(scalar(db, QStringLiteral("select MayDesign,NavigateName,AutoSet from UserOption "
                                           "where GroupLevel='000'")),
                 QStringLiteral("1|导航一|1;2"));
        // An AutoID without a row is reported as a failure, although updating no row is not an
        // error in SQL.
        options.KeyValue = QStringLiteral("99999");
        QCOMPARE(run(svc, options)->Status, 0);

        CSendData add = request(REQ_ADD_USER);
        add.KeyField = QStringLiteral("张三");
        add.KeyValue = QStringLiteral("000");
        const QString id = run(svc, add)->FileName;
        CSendData userRename = request(REQ_RENAME_USER);
        // The apostrophe has to survive the rename and then still find the user by name in the
        // move and password requests.
        userRename.KeyField = QStringLiteral("张'三");
        userRename.KeyValue = id;
        QCOMPARE(run(svc, userRename)->Status, 1);
        // Must come before the password request, which names the user together with department 00,
        // where the move puts it.
        CSendData move = request(REQ_MOVE_USERS);
        move.KeyValue = QStringLiteral("00");
        move.KeyField = QStringLiteral("000");
        move.TableName = QStringLiteral("张'三");
        QCOMPARE(run(svc, move)->Status, 1);
        CSendData password = request(REQ_SET_PASSWORD);
        // The digest arrives ready-made and is stored as it is, without being hashed again.
        password.KeyField = QStringLiteral("0123456789abcdef0123456789abcdef");
        password.KeyValue = QStringLiteral("张'三");
        password.TableName = QStringLiteral("00");
        QCOMPARE(run(svc, password)->Status, 1);
        QCOMPARE(rows(db, QStringLiteral("select UserName,GroupLevel,TheOption from UserList")),
                 QStringList{QStringLiteral("张'三|00|0123456789abcdef0123456789abcdef")});
        CSendData remove = request(REQ_DELETE_USER);
        remove.KeyValue = id + QStringLiteral(" or 1=1");
        QCOMPARE(run(svc, remove)->Status, 1);
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from UserList")), QStringLiteral("0"));
    }

    void saveGroupRights()
    {
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        // Starting from NULL, a value found after the save proves that saving rights stamps
        // LastTime.
        QVERIFY(exec(db, QStringLiteral("update System set LastTime=NULL")));
        CSendData save = request(REQ_SAVE_GROUP_RIGHTS);
        // The key -1 asks for a new row, and the reply's FileName then gives its AutoID. Any other
        // key here names the row to update.
        save.KeyValue = QStringLiteral("-1");
        save.Contents = contents({{QStringLiteral("CTRLSET"), QStringLiteral("<c/>")},
                                  {QStringLiteral("NOADD"), QStringLiteral("1")},
                                  {QStringLiteral("NODELETE"), QStringLiteral("0")},
                                  {QStringLiteral("READONLY"), QStringLiteral("1")},
                                  {QStringLiteral("NODESHOW"), QStringLiteral("1")},
                                  {QStringLiteral("ID"), QStringLiteral("7")},
                                  {QStringLiteral("PARENTID"), QStringLiteral("1")},
                                  {QStringLiteral("GROUPNAME"), QStringLiteral("销售部")},
                                  {QStringLiteral("GROUPLEVEL"), QStringLiteral("000")},
                                  {QStringLiteral("NODENAME"), QStringLiteral("订单")},
                                  {QStringLiteral("NODETYPE"), QStringLiteral("2")}});
        auto added = run(svc, save);
        QCOMPARE(added->Status, 1);
        QVERIFY(added->FileName.toInt() > 0);
        QVERIFY(!scalar(db, QStringLiteral("select LastTime from System")).isEmpty());
        save.KeyValue = added->FileName;
        // Sends one field to show that an update leaves the columns not named in Contents alone.
        // In the row checked below NodeShow has gone from 1 to 0, the other ten values are those
        // of the insert, and no second row has appeared.
        save.Contents = contents({{QStringLiteral("NODESHOW"), QStringLiteral("0")}});
        auto updated = run(svc, save);
        QCOMPARE(updated->Status, 1);
        QCOMPARE(updated->FileName, added->FileName);
        QCOMPARE(rows(db, QStringLiteral("select CtrlSet,NoAdd,Nodelete,ReadOnly,NodeShow,ID,ParentID,"
                                         "GroupName,GroupLevel,NodeName,NodeType from UserFuction")),
                 QStringList{QStringLiteral("<c/>|1|0|1|0|7|1|销售部|000|订单|2")});
        // An update whose key matches no row fails; it does not fall back to inserting.
        save.KeyValue = QStringLiteral("424242");
        auto missing = run(svc, save);
        QCOMPARE(missing->Status, 0);
    }

    // Crafted requests the windows never send are refused by the service itself: a user name in
    // use (in any department), one's own account, one's own or a higher department, a department
    // outside one's subtree, the design right of one's own department. A key "user:NAME" or
    // "group:CODE" stands for that row's AutoID.
    void refusals_data()
    {
        QTest::addColumn<QString>("session"); // user|department, empty: no session
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<int>("mayDesign");
        QTest::addColumn<QString>("message"); // empty: the request succeeds
        // The same text is expected for adding and renaming, whichever department the existing
        // user is in.
        const QString inUse = QStringLiteral("已有同名用户,请为新用户更改一个名称!");
        QTest::newRow("add a name used elsewhere")
            << QString() << int(REQ_ADD_USER) << "bob" << "000" << 0 << inUse;
        QTest::newRow("add a quoted name")
            << QString() << int(REQ_ADD_USER) << "o'brien" << "000" << 0 << inUse;
        // User names are compared with regard to case, so Bob is free while bob is taken.
        QTest::newRow("add a name differing in case")
            << QString() << int(REQ_ADD_USER) << "Bob" << "000" << 0 << QString();
        QTest::newRow("rename to a name in use")
            << QString() << int(REQ_RENAME_USER) << "bob" << "user:alice" << 0 << inUse;
        // The row being renamed must not count as a clash with itself.
        QTest::newRow("rename to one's own name")
            << QString() << int(REQ_RENAME_USER) << "alice" << "user:alice" << 0 << QString();
        QTest::newRow("delete one's own account") << "alice|000" << int(REQ_DELETE_USER) << ""
            << "user:alice" << 0 << QStringLiteral("您不能删除您自己的帐户信息!");
        QTest::newRow("delete another's account")
            << "alice|000" << int(REQ_DELETE_USER) << "" << "user:bob" << 0 << QString();
        QTest::newRow("delete one's own department") << "bob|0001" << int(REQ_DELETE_GROUP) << ""
            << "0001" << 0 << QStringLiteral("您不能删除自己所在的部门");
        // Code 000 is a prefix of the user's own 0001, so deleting it would remove that department
        // as well. It is refused with the same message as the own department.
        QTest::newRow("delete a higher department") << "bob|0001" << int(REQ_DELETE_GROUP) << ""
            << "000" << 0 << QStringLiteral("您不能删除自己所在的部门");
        // Code 001 does not begin with 0001: it is neither above nor below the user's department.
        QTest::newRow("delete outside the subtree") << "bob|0001" << int(REQ_DELETE_GROUP) << ""
            << "001" << 0 << QStringLiteral("您只能删除本部门之下的部门");
        // Code 00010 begins with 0001 and is longer, so it lies strictly below and may be deleted.
        QTest::newRow("delete below") << "bob|0001" << int(REQ_DELETE_GROUP) << "" << "00010" << 0
                                      << QString();
        // The department has the design right set to 1, and the request would set it to 0 for the
        // very department the user belongs to. Sending 1 again, as in the next row, is accepted.
        QTest::newRow("own design right off") << "alice|000" << int(REQ_SET_GROUP_OPTIONS) << ""
            << "group:000" << 0 << QStringLiteral("您不能更改自己所在部门的管理员级权限");
        QTest::newRow("own design right kept")
            << "alice|000" << int(REQ_SET_GROUP_OPTIONS) << "" << "group:000" << 1 << QString();
        QTest::newRow("design right of a lower department")
            << "alice|000" << int(REQ_SET_GROUP_OPTIONS) << "" << "group:0001" << 0 << QString();
        // Numbers beyond the stored short would read as others (65536 as 0).
        QTest::newRow("own design right beyond its range") << "alice|000" << int(REQ_SET_GROUP_OPTIONS) << ""
            << "group:000" << 65536 << QStringLiteral("设计权限的值65536超出范围,部门的权限没有更改");
        // Cut to 16 bits, -65537 would become -1, so the range has to be checked on the full
        // number. The refusal applies to a lower department too, not just to one's own.
        QTest::newRow("design right below its range") << "alice|000" << int(REQ_SET_GROUP_OPTIONS) << ""
            << "group:0001" << -65537 << QStringLiteral("设计权限的值-65537超出范围,部门的权限没有更改");
    }

    void refusals()
    {
        QFETCH(QString, session);
        QFETCH(int, command);
        QFETCH(QString, keyField);
        QFETCH(QString, keyValue);
        QFETCH(int, mayDesign);
        QFETCH(QString, message);
        SERVICE_OR_SKIP(m_db, svc);
        seed(svc);
        CDbConnection &db = svc->Connection();
        // With the seeded 00 this makes a tree: 000 and 001 under 00, 0001 under 000, and 00010
        // under 0001. Departments 000 and 0001 start with the design right, so switching it off is
        // a real change.
        QVERIFY(exec(db, QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) "
                                        "values('甲','000','00',1),('乙','0001','000',1),"
                                        "('丙','00010','0001',0),('丁','001','00',0)")));
        QVERIFY(exec(db, QStringLiteral("insert into UserList(UserName,GroupLevel,TheOption) values"
                                        "('alice','000',''),('bob','0001',''),('o''brien','001','')")));
        // AutoIDs are assigned by the database and unknown when the data rows are built, so the
        // symbolic key is looked up here. The offsets 5 and 6 skip "user:" and "group:". A plain
        // department code passes through unchanged.
        if (keyValue.startsWith(QLatin1String("user:")))
            keyValue = scalar(db, QStringLiteral("select AutoID from UserList where UserName='%1'")
                                      .arg(keyValue.mid(5)));
        else if (keyValue.startsWith(QLatin1String("group:")))
            keyValue = scalar(db, QStringLiteral("select AutoID from UserOption where GroupLevel='%1'")
                                      .arg(keyValue.mid(6)));
        // Without a session the context keeps its default values. Otherwise the text is split at
        // the bar: "alice|000" becomes user alice in department 000.
        SessionContext context;
        if (!session.isEmpty()) {
            context.UserName = session.section(u'|', 0, 0);
            context.UserLevel = session.section(u'|', 1, 1);
            context.MayDesign = 1;
        }
        // A snapshot of user names with their departments and of departments with their design
        // right, tagged u and g and sorted so that two readings can be compared row by row.
        const QString state = QStringLiteral(
            "select 'u',UserName||GroupLevel from UserList union all "
            "select 'g',GroupLevel||cast(MayDesign as varchar(4)) from UserOption order by 1,2");
        const QStringList before = rows(db, state);
        CSendData r = request(command);
        r.KeyField = keyField;
        r.KeyValue = keyValue;
        r.StampGroupLevel = mayDesign;
        // Calls the service directly, since the shared run helper is not given a session context
        // and these refusals depend on one.
        const auto reply = svc->ExecuteRequest(&r, context);
        QCOMPARE(reply->Status, message.isEmpty() ? 1 : 0);
        if (!message.isEmpty()) {
            QCOMPARE(reply->Message, message);
            // A refusal has to come before the first write or undo it: the snapshot must be the
            // same as before.
            QCOMPARE(rows(db, state), before);
        }
    }
};

// Needs no display, as the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestHandlersRights)
#include "tst_handlers_rights.moc"
