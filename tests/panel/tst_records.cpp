// Record operations and the action dispatcher of a real panel over a real SQLite database: save,
// add then save, delete with detail rows, text keys with apostrophes, the refusals, the dispatcher's
// own cases and the guarded data initialisation.
#include "controls/CEditCh.h"
#include "controls/ControlContract.h"
#include "controls/CWBButton.h"
#include "data/CADORecordset.h"
#include "data/KeyStatements.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"
#include "foundation/ProcessFacts.h"

#include <QTest>

namespace {

// The record requests the service receives, recorded before its own handler runs them.
class RecordRequestLog {
public:
    // Values are copied out of the request before its handler runs. The member order must match
    // the brace initialisation in logged(), which fills the struct by position.
    struct Request {
        int command;
        QString table;
        QString keyField;
        QString keyValue;
        QString contents;
        QString keyConditions;
        QString ctrlName;
    };
    // Swaps logged() in front of the five handlers for the lifetime of the object. Tests create it
    // before the first save or delete they want to see.
    explicit RecordRequestLog(CDataGateway &gateway)
        : m_service(gateway.DataService())
    {
        // The list is static and outlives the object, so without this a test would also count the
        // requests of the test before it.
        requests().clear();
        for (int code : codes()) {
            // The handler has to be read before it is replaced. The other way round logged() would
            // be stored as its own successor and would call itself without end.
            originals()[code] = m_service.Handler(code);
            m_service.SetHandler(code, &logged);
        }
    }
    // Puts the saved handlers back. The gateway must still exist here: the log is a local of the
    // test function, while cleanup() drops the database after that function has returned.
    ~RecordRequestLog()
    {
        for (int code : codes())
            m_service.SetHandler(code, originals()[code]);
    }
    // Static, like originals(), because logged() is a static function and has no object through
    // which it could reach the list.
    static QList<Request> &requests()
    {
        static QList<Request> list;
        return list;
    }

private:
    // Only these writing and sending commands are recorded. An empty log therefore means that none
    // of them was sent; it says nothing about queries that load data.
    static QList<int> codes()
    {
        return {REQ_ADD_RECORD, REQ_UPDATE_RECORD, REQ_DELETE_RECORD, REQ_SEND_SMS,
                REQ_CLEAR_DATABASE};
    }
    // Handlers as they were before the log was installed, by command code. The constructor fills
    // the map; logged() and the destructor read it.
    static QMap<int, RequestHandler> &originals()
    {
        static QMap<int, RequestHandler> map;
        return map;
    }
    // Stands in for the five handlers: it records the request, then passes the same arguments on,
    // so the database really changes and the panel gets a real reply.
    static void logged(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session)
    {
        // Recorded before forwarding, because the request is passed by non-const reference and the
        // handler could alter it. A request that the handler then rejects is in the log as well.
        requests().append({request.Command, request.TableName, request.KeyField, request.KeyValue,
                           request.Contents, request.KeyConditions, request.CtrlName});
        // value() yields a null handler for a command without an entry, and then the request is
        // recorded but not executed.
        if (RequestHandler original = originals().value(request.Command))
            original(service, request, reply, session);
    }
    // Held by reference, so the log must not outlive the gateway it was made from.
    CLocalDataService &m_service;
};

// One entry of a button's behaviour list. The message code travels as text, and "W" is the name
// the tests give to each window that has such buttons.
design::ListItem toWindow(int code)
{
    return {{{"ACCEPT", "W"}, {"SENDCON", "0"}, {"MESSAGETYPE", QString::number(code)}}, ""};
}

// An edit at x 10 whose name ties it to a column. The tests pass numberKind 1 for number columns
// and leave it 0 for text.
std::unique_ptr<CDlgFile1> edit(const QString &name, int y, int numberKind = 0)
{
    auto r = design::Control(3, name, QRect(10, y, 120, 20));
    r->Int6 = numberKind;
    // With 1 the control may be empty when a save is made. validationStopsSave sets it to 0 and
    // gets the refusal for an empty value.
    r->Ext2 = 1;
    return r;
}

// A button whose click sends the given code to window "W". This goes through the stored design,
// whereas sendCommand() hands the code straight to the host.
std::unique_ptr<CDlgFile1> button(const QString &name, int y, int code)
{
    auto r = design::Control(12, name, QRect(200, y, 80, 24));
    r->Str2 = name;
    r->Str8 = design::BehaviourList({toWindow(code)});
    return r;
}

// Sends a dispatcher command directly and returns its result: in these tests 1 when it was carried
// out, 0 when it was refused or not handled. target and delivered are outputs; param goes in and
// comes back changed.
int sendCommand(QObject *host, int code, const QString &value = QString(),
                QString *target = nullptr, QString *param = nullptr, int *delivered = nullptr)
{
    // Lives on the stack, which is enough because the answers are read from it as soon as
    // SendMessage returns.
    MessageArgs args;
    args.Value = value;
    // Has to be set before the send, since a command may choose its answer by Param, as
    // MT_GET_SOURCE does with "0" and "1".
    if (param)
        args.Param = *param;
    const int result = int(SendMessage(host, WM_DATACHANGE, WPARAM(code), LPARAM(&args)));
    if (target)
        *target = args.Target;
    if (param)
        *param = args.Param;
    if (delivered)
        *delivered = args.Delivered;
    return result;
}

} // namespace

// Each test function, and each row of a data-driven one, runs between its own init() and
// cleanup(). Every run thus starts with a new database, so identities begin at 1 and a design
// number such as 72 or 77 can be used by two tests.
class TestRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<MainWindowStandIn> mainWindow;
    // Records the text and caption of each message box. Answers and dialog actions must be queued
    // before the call that opens the box or dialog.
    std::unique_ptr<ScriptedPrompt> prompt;
    // Null until open() is called. Tests that build their own host, such as refusals(), leave it
    // so.
    std::unique_ptr<CSheetFormView> view;

    // Reads the table directly from the database, not from the panel. Each row becomes one string
    // with its cells joined by a bar, for example "1|Ann|30", in the order the query gives.
    QStringList rows(const QString &sql)
    {
        QStringList out;
        CADORecordset rs(&db->db());
        // A failed query returns one telling entry instead of an empty list, so it can't be taken
        // for an empty table: a row count of 0 would not match.
        if (!rs.OpenQuery(sql))
            return {QStringLiteral("query failed")};
        while (!rs.IsEOF()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i) {
                QString v;
                rs.GetFieldString(rs.GetFieldName(i), v);
                cells << v;
            }
            out << cells.join(u'|');
            rs.MoveNext();
        }
        return out;
    }
    // Replaces any earlier view with a new one and loads the design stored under the given number.
    void open(int id)
    {
        view = std::make_unique<CSheetFormView>();
        view->resize(500, 400);
        // Shown before loading because type() and press() send real focus, key and mouse events to
        // the child controls.
        view->show();
        SheetRecord record;
        record.moduleId = id;
        // The record is passed by address and lives until this function returns.
        // switchingTabsForgetsTheRecord sends the same message again to an existing view to change
        // its module.
        SendMessage(view.get(), WM_REFRESHVIEW, 0, LPARAM(&record));
    }
    // Finds a control by its designed name, in exact case: "Id" and "ID" are different here
    // although the panel matches columns without regard to case. Gives null if the name is absent
    // or the control is not a T.
    template <class T> T *control(const QString &name)
    {
        for (const CtrlEntry &entry : view->Panel().AllControls)
            if (entry.name == name)
                return qobject_cast<T *>(entry.control.data());
        return nullptr;
    }
    // Enters text as a user would, so that the panel notices the change. A failed QVERIFY leaves
    // only this helper; the calling test continues with the failure recorded.
    void type(const QString &name, const QString &text)
    {
        CEditCh *e = control<CEditCh>(name);
        QVERIFY(e);
        e->setFocus();
        e->selectAll();
        // Clears the field separately because keyClicks sends nothing for an empty text. Without
        // this key, typing an empty string would leave the old value in place.
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Clicks the button and does not wait for the outcome. Callers follow a save or delete with
    // QTRY_COMPARE on the prompt, which keeps events running until the message appears.
    void press(const QString &name)
    {
        CWBButton *b = control<CWBButton>(name);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void init()
    {
        // Global state that some tests overwrite with 0, so it is set again before each run.
        g_process.SoftPrecision = 2;
        g_nMayDesign = 1;
        // Created first and released last: the tables, the designs and every view opened later
        // depend on it.
        db = std::make_unique<DesignDatabase>();
        QVERIFY(db->isValid());
        // The order of the inserts matters. Ann gets identity 1 and Ben 2, and the items refer to
        // those numbers, two to Ann and one to Ben. Doubled apostrophes are SQL quoting, so the
        // stored codes are O'Brien and a' or 'a'='a.
        for (const char *sql : {
                 "create table Person(ID integer primary key autoincrement, Name varchar(50), Age integer)",
                 "create table Item(ID integer primary key autoincrement, PersonID integer, Title varchar(50))",
                 "create table Code(Code varchar(20) primary key, Title varchar(50))",
                 "insert into Person(Name,Age) values('Ann',30)",
                 "insert into Person(Name,Age) values('Ben',40)",
                 "insert into Item(PersonID,Title) values(1,'a')",
                 "insert into Item(PersonID,Title) values(1,'b')",
                 "insert into Item(PersonID,Title) values(2,'c')",
                 "insert into Code values('O''Brien','x')",
                 "insert into Code values('a'' or ''a''=''a','y')",
                 "insert into Code values('other','z')"})
            QVERIFY2(db->execute(QString::fromUtf8(sql)), sql);
        mainWindow = std::make_unique<MainWindowStandIn>();
        prompt = std::make_unique<ScriptedPrompt>();

        // Window 70: a person with its items as the detail grid.
        auto root = design::Window(QStringLiteral("W"), 500, 400);
        // The select fills the controls from its first row, hence the order by: Ann is the record
        // shown after open(70).
        root->Str3 = QStringLiteral("select * from Person order by ID");
        root->Str4 = QStringLiteral("Person");
        // Spelt otherwise than the reply's column: keys are found without regard to case.
        root->Str5 = QStringLiteral("id");
        // Names the detail grid, which makes a delete of the person also ask for its rows in that
        // grid's table.
        root->Str9 = QStringLiteral("G1");
        root->Children.push_back(edit(QStringLiteral("ID"), 10, 1));
        root->Children.push_back(edit(QStringLiteral("NAME"), 40));
        root->Children.push_back(edit(QStringLiteral("AGE"), 70, 1));
        auto grid = design::Grid(QStringLiteral("G1"), 1);
        grid->Ext4 = 1;
        grid->Str3 = QStringLiteral("Item");
        // Pairs the key of the window's record with the column of the detail table. For Ann, whose
        // ID is 1, it turns into the condition PersonID 1 in the delete request.
        grid->Str9 = QStringLiteral("ID=PersonID");
        root->Children.push_back(std::move(grid));
        root->Children.push_back(button(QStringLiteral("Save"), 10, MT_SAVE));
        root->Children.push_back(button(QStringLiteral("Add"), 40, MT_ADD));
        root->Children.push_back(button(QStringLiteral("Delete"), 70, MT_DELETE));
        // The design goes into the database as a real one would, and open(70) reads it back from
        // there.
        QVERIFY(db->storeDesign(70, *root));

        // Window 71: text keys.
        auto codes = design::Window(QStringLiteral("W"), 500, 400);
        // Selects only the O'Brien row. Once its title has been saved as "new" the row no longer
        // meets this condition, so the delete that follows in textKeysWithApostrophes depends on
        // the keys the panel holds.
        codes->Str3 = QStringLiteral("select * from Code where Title='x'");
        codes->Str4 = QStringLiteral("CODE");
        codes->Str5 = QStringLiteral("CODE");
        codes->Children.push_back(edit(QStringLiteral("CODE"), 10));
        codes->Children.push_back(edit(QStringLiteral("TITLE"), 40));
        QVERIFY(db->storeDesign(71, *codes));
    }
    // Releases things in the reverse order of init(), so the view and the prompt are gone before
    // the database they work with. Qt runs it after a failed test too.
    void cleanup()
    {
        view.reset();
        prompt.reset();
        mainWindow.reset();
        db.reset();
        // A global that outlives the fixture; it is returned to the state without design rights.
        g_nMayDesign = 0;
    }

    void typingAndSavingUpdatesTheRow()
    {
        RecordRequestLog log(db->gateway());
        open(70);
        QCOMPARE(control<CEditCh>(QStringLiteral("NAME"))->text(), QStringLiteral("Ann"));
        type(QStringLiteral("NAME"), QStringLiteral("Anna"));
        press(QStringLiteral("Save"));
        // The whole list is compared, so this also shows that no second message appeared.
        QTRY_COMPARE(prompt->texts(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(rows(QStringLiteral("select * from Person order by ID")),
                 (QStringList{"1|Anna|30", "2|Ben|40"}));
        const auto request = log.requests().constLast();
        QCOMPARE(request.command, int(REQ_UPDATE_RECORD));
        // The row is identified by the key value taken from the loaded record, here Ann's ID, and
        // the request carries the name of the window it came from.
        QCOMPARE(request.keyValue, QStringLiteral("1"));
        QCOMPARE(request.ctrlName, QStringLiteral("W"));
        // The tab page leaves the key field out of the record document, and a field the user
        // did not change does not go back.
        QCOMPARE(request.contents, QStringLiteral("<Contents><ITEM KEY=\"NAME\">Anna</ITEM></Contents>"));
    }

    // Decimals shown with the configured precision (2, or none when the setting is missing) are
    // never written back in that form: a save of another field leaves them as stored, and a
    // decimal the user types is stored as typed.
    void untouchedDecimalsStayAsStored_data()
    {
        QTest::addColumn<int>("precision");
        QTest::newRow("two decimals") << 2;
        QTest::newRow("setting missing") << 0;
    }
    void untouchedDecimalsStayAsStored()
    {
        QFETCH(int, precision);
        // Must be set before open(), because the values get their display form while the record is
        // loaded.
        g_process.SoftPrecision = precision;
        QVERIFY(db->execute(QStringLiteral("create table Money(ID integer primary key, Amount double, "
                                           "Rate double, Memo varchar(20))")));
        // Both numbers have more decimals than either precision setting shows, so writing back the
        // displayed text would change the stored value and be noticed.
        QVERIFY(db->execute(QStringLiteral("insert into Money values(1, 0.125, 1.2345, 'm')")));
        auto root = design::Window(QStringLiteral("W"), 500, 400);
        root->Str3 = QStringLiteral("select * from Money order by ID");
        root->Str4 = QStringLiteral("Money");
        root->Str5 = QStringLiteral("ID");
        root->Children.push_back(edit(QStringLiteral("AMOUNT"), 10, 1));
        root->Children.push_back(edit(QStringLiteral("RATE"), 40, 1));
        root->Children.push_back(edit(QStringLiteral("MEMO"), 70));
        root->Children.push_back(button(QStringLiteral("Save"), 10, MT_SAVE));
        QVERIFY(db->storeDesign(75, *root));
        RecordRequestLog log(db->gateway());
        open(75);
        // Shown in the display form only.
        QCOMPARE(control<CEditCh>(QStringLiteral("AMOUNT"))->text(), ShownValueText(QStringLiteral("0.125")));
        // Guards the test itself: if the displayed and the stored text were equal, the checks
        // below would pass even if the display form were written back.
        QVERIFY(control<CEditCh>(QStringLiteral("AMOUNT"))->text() != QStringLiteral("0.125"));
        type(QStringLiteral("MEMO"), QStringLiteral("changed"));
        press(QStringLiteral("Save"));
        QTRY_COMPARE(prompt->texts(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(log.requests().constLast().contents,
                 QStringLiteral("<Contents><ITEM KEY=\"MEMO\">changed</ITEM></Contents>"));
        // The comparison is made by the database on the stored numbers, so no display formatting
        // of the reader can hide a difference. The count is 1 only if all three columns match.
        QCOMPARE(rows(QStringLiteral("select count(*) from Money where Amount = 0.125 and Rate = 1.2345 "
                                     "and Memo = 'changed'")),
                 QStringList{"1"});
        // Typed, a decimal is stored as typed; the next save sends nothing more.
        type(QStringLiteral("RATE"), QStringLiteral("2.675"));
        press(QStringLiteral("Save"));
        QTRY_COMPARE(prompt->texts().size(), 2);
        QCOMPARE(log.requests().constLast().contents,
                 QStringLiteral("<Contents><ITEM KEY=\"RATE\">2.675</ITEM></Contents>"));
        QCOMPARE(rows(QStringLiteral("select count(*) from Money where Amount = 0.125 and Rate = 2.675 "
                                     "and Memo = 'changed'")),
                 QStringList{"1"});
        const qsizetype sent = log.requests().size();
        // Nothing was typed since the last save, so the command returns 0 and the number of
        // recorded requests stays the same.
        QCOMPARE(sendCommand(view.get(), MT_SAVE), 0);
        QCOMPARE(prompt->texts().last(), QStringLiteral("数据不曾被修改,无需保存"));
        QCOMPARE(log.requests().size(), sent);
    }

    // A collection window given a record hands back what it was given for every control the
    // user left alone, and what the user typed for the others.
    void collectionWindowHandsBackGivenValues()
    {
        g_process.SoftPrecision = 2;
        auto root = design::Window(QStringLiteral("E"), 300, 200, 3);
        root->Children.push_back(edit(QStringLiteral("AMOUNT"), 10, 1));
        root->Children.push_back(edit(QStringLiteral("RATE"), 40, 1));
        root->Children.push_back(edit(QStringLiteral("MEMO"), 70));
        QVERIFY(db->storeDesign(76, *root));
        QString shown;
        // Queued before RunModal, which does not return until the dialog ends. The lambda runs
        // inside that call, so capturing the local variable by reference is valid.
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            for (const CtrlEntry &entry : window->Panel().AllControls) {
                auto *e = qobject_cast<CEditCh *>(entry.control.data());
                shown += e->text() + u'|';
                // Only RATE is typed into. With the text selected, the first key replaces it,
                // which leaves 3.5 and not an appended value.
                if (entry.name == QLatin1String("RATE")) {
                    e->selectAll();
                    QTest::keyClicks(e, QStringLiteral("3.5"));
                }
            }
            // MT_OK makes the window collect its values and end; its result is then handed back as
            // the outcome of the dialog.
            sendCommand(window, MT_OK);
            return window->result();
        });
        // Used in both directions. It comes in as ITEM entries with a KEY, matched to the controls
        // without regard to case, and goes out with one element per control, named after the
        // control.
        QString record = QStringLiteral("<Contents><LIST>Money</LIST><KEY>ID</KEY><VALUE>1</VALUE>"
                                        "<ITEM KEY=\"Amount\">0.125</ITEM><ITEM KEY=\"Rate\">1.2345</ITEM>"
                                        "<ITEM KEY=\"Memo\">m</ITEM></Contents>");
        QCOMPARE(CMyLog::RunModal(nullptr, 76, QString(), &record), int(platform::IDOK));
        QCOMPARE(shown, ShownValueText(QStringLiteral("0.125")) + u'|' + ShownValueText(QStringLiteral("1.2345"))
                            + QStringLiteral("|m|"));
        // AMOUNT returns as 0.125 although the control showed a rounded text; reading the
        // control's text back would have lost the third decimal.
        QCOMPARE(record, QStringLiteral("<Contents><AMOUNT>0.125</AMOUNT><RATE>3.5</RATE>"
                                        "<MEMO>m</MEMO></Contents>"));
    }

    // A record whose number columns are typed (as a grid's edit window gets it) shows them with
    // the configured decimals also in a text edit, and hands back the stored value untouched: a
    // six-decimal value is not shown with six where the setting says two.
    void recordNumbersShowTheConfiguredDecimals_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two decimals") << 2 << QStringLiteral("0.33|1.23|m|");
        QTest::newRow("setting missing") << 0 << QStringLiteral("0|1|m|");
    }
    void recordNumbersShowTheConfiguredDecimals()
    {
        QFETCH(int, precision);
        QFETCH(QString, shown);
        g_process.SoftPrecision = precision;
        auto root = design::Window(QStringLiteral("E"), 300, 200, 3);
        // Deliberately a text edit, unlike RATE below. Its decimals can therefore come only from
        // the TYPE that the record gives for the column.
        root->Children.push_back(edit(QStringLiteral("AMOUNT"), 10));
        root->Children.push_back(edit(QStringLiteral("RATE"), 40, 1));
        root->Children.push_back(edit(QStringLiteral("MEMO"), 70));
        QVERIFY(db->storeDesign(77, *root));
        QString texts;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            for (const CtrlEntry &entry : window->Panel().AllControls)
                texts += qobject_cast<CEditCh *>(entry.control.data())->text() + u'|';
            sendCommand(window, MT_OK);
            return window->result();
        });
        QString record = QStringLiteral("<Contents><LIST>Money</LIST><KEY>ID</KEY><VALUE>1</VALUE>"
                                        "<ITEM KEY=\"Amount\" TYPE=\"5\">0.333333</ITEM>"
                                        "<ITEM KEY=\"Rate\" TYPE=\"131\">1.234500</ITEM>"
                                        "<ITEM KEY=\"Memo\" TYPE=\"202\">m</ITEM></Contents>");
        QCOMPARE(CMyLog::RunModal(nullptr, 77, QString(), &record), int(platform::IDOK));
        QCOMPARE(texts, shown);
        // The trailing zeros of 1.234500 must survive, which they would not if the value were
        // converted to a number and formatted again.
        QCOMPARE(record, QStringLiteral("<Contents><AMOUNT>0.333333</AMOUNT><RATE>1.234500</RATE>"
                                        "<MEMO>m</MEMO></Contents>"));
    }

    // An add that would store nothing the user typed says so and sends nothing: all bound
    // values empty, or a value only in a control that no field takes (named).
    void addThatStoresNothingTypedSaysSo()
    {
        auto root = design::Window(QStringLiteral("W"), 500, 400);
        root->Str3 = QStringLiteral("select * from Person order by ID");
        root->Str4 = QStringLiteral("Person");
        root->Str5 = QStringLiteral("ID");
        root->Children.push_back(edit(QStringLiteral("NAME"), 10));
        root->Children.push_back(edit(QStringLiteral("AGE"), 40, 1));
        // Person has no such column, so this control can hold a value that no field takes.
        root->Children.push_back(edit(QStringLiteral("Nick"), 70));
        root->Children.push_back(button(QStringLiteral("Save"), 10, MT_SAVE));
        root->Children.push_back(button(QStringLiteral("Add"), 40, MT_ADD));
        QVERIFY(db->storeDesign(77, *root));
        RecordRequestLog log(db->gateway());
        open(77);
        press(QStringLiteral("Add"));
        // First refusal: the add has emptied the controls and nothing has been typed, so there is
        // nothing to store.
        QCOMPARE(sendCommand(view.get(), MT_SAVE), 0);
        QCOMPARE(prompt->texts().last(), QStringLiteral("没有填写任何字段的值,没有增加记录"));
        type(QStringLiteral("Nick"), QStringLiteral("x"));
        // Second refusal: there is a value now, but only in Nick. The message differs from the
        // first and names the control.
        QCOMPARE(sendCommand(view.get(), MT_SAVE), 0);
        QCOMPARE(prompt->texts().last(),
                 QStringLiteral("控件Nick没有对应的数据字段,其中的值不能保存,没有保存任何数据"));
        QVERIFY(log.requests().isEmpty());
        QCOMPARE(rows(QStringLiteral("select count(*) from Person")), QStringList{"2"});
        // With a value in a bound control the add goes ahead.
        type(QStringLiteral("NAME"), QStringLiteral("Cid"));
        // Nick still holds its "x" here. One filled control that does have a column is enough for
        // the add to be sent, and the row count goes from 2 to 3.
        QCOMPARE(sendCommand(view.get(), MT_SAVE), 1);
        QTRY_COMPARE(prompt->texts().last(), QStringLiteral("保存成功"));
        QCOMPARE(rows(QStringLiteral("select count(*) from Person")), QStringList{"3"});
    }

    // Follows a new record through its states: Add empties the controls, the first save inserts,
    // and each later save updates the inserted row.
    void addThenSaveInsertsNewRow()
    {
        RecordRequestLog log(db->gateway());
        open(70);
        press(QStringLiteral("Add"));
        QCOMPARE(control<CEditCh>(QStringLiteral("NAME"))->text(), QString());
        // The key must be cleared too; if the 1 of Ann stayed, the following save could address
        // her row.
        QCOMPARE(control<CEditCh>(QStringLiteral("ID"))->text(), QString());
        type(QStringLiteral("NAME"), QStringLiteral("Cid"));
        type(QStringLiteral("AGE"), QStringLiteral("7"));
        press(QStringLiteral("Save"));
        QTRY_COMPARE(prompt->texts(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(log.requests().constLast().command, int(REQ_ADD_RECORD));
        // The row shown before the add is untouched; the new row has its own identity.
        QCOMPARE(rows(QStringLiteral("select * from Person order by ID")),
                 (QStringList{"1|Ann|30", "2|Ben|40", "3|Cid|7"}));
        // The identity assigned by the database has been brought back to the control. The next
        // save needs it to find the new row, which is why it is sent as an update.
        QCOMPARE(control<CEditCh>(QStringLiteral("ID"))->text(), QStringLiteral("3"));
        // A second save updates the new row.
        type(QStringLiteral("AGE"), QStringLiteral("8"));
        press(QStringLiteral("Save"));
        QTRY_COMPARE(prompt->texts().size(), 2);
        QCOMPARE(log.requests().constLast().command, int(REQ_UPDATE_RECORD));
        QCOMPARE(rows(QStringLiteral("select * from Person order by ID")),
                 (QStringList{"1|Ann|30", "2|Ben|40", "3|Cid|8"}));
    }

    // Only the rows of the deleted person may go. Ann's items a and b disappear with her, while
    // Ben and his item c remain.
    void deleteRemovesRowAndDetailRows()
    {
        RecordRequestLog log(db->gateway());
        open(70);
        press(QStringLiteral("Delete"));
        QTRY_COMPARE(prompt->texts(), QStringList{QStringLiteral("删除成功")});
        // The detail condition is a document inside a document, hence the escaped markup. It names
        // the window number, the grid, the detail table and PersonID 1, built from the pairing
        // ID=PersonID and the key of the current record.
        QCOMPARE(log.requests().constLast().keyConditions,
                 QStringLiteral("<Contents><ITEM>&lt;Contents&gt;&lt;ID&gt;70&lt;/ID&gt;"
                                "&lt;CTRLNAME&gt;G1&lt;/CTRLNAME&gt;&lt;DATALIST&gt;Item&lt;/DATALIST&gt;"
                                "&lt;FIELDITEM&gt;&lt;ITEM KEY=&quot;PersonID&quot;&gt;1&lt;/ITEM&gt;"
                                "&lt;/FIELDITEM&gt;&lt;/Contents&gt;</ITEM></Contents>"));
        QCOMPARE(rows(QStringLiteral("select ID,Name from Person")), QStringList{"2|Ben"});
        QCOMPARE(rows(QStringLiteral("select PersonID,Title from Item")), QStringList{"2|c"});
        // After the delete the window is empty; it does not move on to Ben.
        QCOMPARE(control<CEditCh>(QStringLiteral("NAME"))->text(), QString());
    }

    // Controls named like the columns in another case (a designer's names, while the engine
    // spells the columns its own way) show the record and save every value; the add before a
    // save sends nothing and stores no row of its own.
    void controlsMatchColumnsInAnyCase()
    {
        auto root = design::Window(QStringLiteral("W"), 500, 400);
        root->Str3 = QStringLiteral("select * from Person order by ID");
        root->Str4 = QStringLiteral("Person");
        root->Str5 = QStringLiteral("ID");
        // Three spellings are used on purpose: "Id" against the column ID, "age" against Age, and
        // "Name" in the same case as its column.
        root->Children.push_back(edit(QStringLiteral("Id"), 10, 1));
        root->Children.push_back(edit(QStringLiteral("Name"), 40));
        root->Children.push_back(edit(QStringLiteral("age"), 70, 1));
        root->Children.push_back(button(QStringLiteral("Save"), 10, MT_SAVE));
        root->Children.push_back(button(QStringLiteral("Add"), 40, MT_ADD));
        QVERIFY(db->storeDesign(73, *root));
        RecordRequestLog log(db->gateway());
        open(73);
        QCOMPARE(control<CEditCh>(QStringLiteral("Name"))->text(), QStringLiteral("Ann"));
        QCOMPARE(control<CEditCh>(QStringLiteral("age"))->text(), QStringLiteral("30"));
        type(QStringLiteral("Name"), QStringLiteral("Anna"));
        press(QStringLiteral("Save"));
        QTRY_COMPARE(prompt->texts(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(rows(QStringLiteral("select * from Person order by ID")),
                 (QStringList{"1|Anna|30", "2|Ben|40"}));

        press(QStringLiteral("Add"));
        // The single request is the earlier save. Pressing Add has changed the window only, which
        // the unchanged row count confirms.
        QCOMPARE(log.requests().size(), 1);
        QCOMPARE(rows(QStringLiteral("select count(*) from Person")), QStringList{"2"});
        type(QStringLiteral("Name"), QStringLiteral("Cid"));
        type(QStringLiteral("age"), QStringLiteral("7"));
        press(QStringLiteral("Save"));
        QTRY_COMPARE(prompt->texts().size(), 2);
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功"));
        QCOMPARE(rows(QStringLiteral("select * from Person order by ID")),
                 (QStringList{"1|Anna|30", "2|Ben|40", "3|Cid|7"}));
        QCOMPARE(control<CEditCh>(QStringLiteral("Id"))->text(), QStringLiteral("3"));
    }

    // A window whose controls name no column of its table stores nothing: the save names the
    // control whose value no field takes instead of "保存成功", sends nothing, and the table keeps
    // its rows.
    void saveThatStoresNothingSaysWhy()
    {
        auto root = design::Window(QStringLiteral("W"), 500, 400);
        // Neither selected column is called Nickname, so the typed value has no place to go even
        // though the window has a table and a key.
        root->Str3 = QStringLiteral("select ID,Name from Person order by ID");
        root->Str4 = QStringLiteral("Person");
        root->Str5 = QStringLiteral("ID");
        root->Children.push_back(edit(QStringLiteral("Nickname"), 10));
        root->Children.push_back(button(QStringLiteral("Save"), 10, MT_SAVE));
        QVERIFY(db->storeDesign(74, *root));
        RecordRequestLog log(db->gateway());
        open(74);
        type(QStringLiteral("Nickname"), QStringLiteral("x"));
        press(QStringLiteral("Save"));
        QTRY_COMPARE(prompt->texts(),
                     QStringList{QStringLiteral("控件Nickname没有对应的数据字段,其中的值不能保存,"
                                                "没有保存任何数据")});
        QVERIFY(log.requests().isEmpty());
        QCOMPARE(rows(QStringLiteral("select * from Person order by ID")),
                 (QStringList{"1|Ann|30", "2|Ben|40"}));
    }

    // The tab that shows another module forgets the record of the one before: a module with no
    // data of its own neither deletes nor saves with the old keys.
    void switchingTabsForgetsTheRecord()
    {
        // This window has a table and a key but no select. Any record data found after the switch
        // could only be left over from window 70.
        auto empty = design::Window(QStringLiteral("E"), 500, 400);
        empty->Str4 = QStringLiteral("Person");
        empty->Str5 = QStringLiteral("ID");
        QVERIFY(db->storeDesign(72, *empty));
        RecordRequestLog log(db->gateway());
        open(70);
        // Makes the later check for an empty list meaningful by showing that the first module did
        // load fields.
        QVERIFY(!view->Panel().FieldList.isEmpty());
        SheetRecord record;
        record.moduleId = 72;
        SendMessage(view.get(), WM_REFRESHVIEW, 0, LPARAM(&record));
        QVERIFY(view->Panel().FieldList.isEmpty());
        // With leftover fields the key would still be 1 and this command would delete Ann. Instead
        // it returns 0 and sends no request.
        QCOMPARE(sendCommand(view.get(), MT_DELETE), 0);
        QCOMPARE(prompt->texts().last(), QStringLiteral("本对话框无数据可以删除"));
        QCOMPARE(sendCommand(view.get(), MT_SAVE), 0);
        QCOMPARE(prompt->texts().last(), QStringLiteral("数据不曾被修改,无需保存"));
        QVERIFY(log.requests().isEmpty());
        QCOMPARE(rows(QStringLiteral("select count(*) from Person")), QStringList{"2"});
    }

    void textKeysWithApostrophes()
    {
        RecordRequestLog log(db->gateway());
        open(71);
        QCOMPARE(control<CEditCh>(QStringLiteral("CODE"))->text(), QStringLiteral("O'Brien"));
        // The value is enclosed in apostrophes and each apostrophe inside is doubled, so O'Brien
        // becomes 'O''Brien' and still reads as one SQL text.
        QCOMPARE(view->Panel().BuildKeyValueList(), QStringLiteral("'O''Brien'"));
        type(QStringLiteral("TITLE"), QStringLiteral("new"));
        QCOMPARE(sendCommand(view.get(), MT_SAVE), 1);
        QTRY_COMPARE(prompt->texts(), QStringList{QStringLiteral("保存成功")});
        // Capital O sorts before small a in SQLite's default byte order, so O'Brien comes first.
        // The other two rows must be unchanged, which shows that the key matched just one row.
        QCOMPARE(rows(QStringLiteral("select * from Code order by Code")),
                 (QStringList{"O'Brien|new", "a' or 'a'='a|y", "other|z"}));
        QCOMPARE(sendCommand(view.get(), MT_DELETE), 1);
        QTRY_COMPARE(prompt->texts().size(), 2);
        QCOMPARE(prompt->texts().last(), QStringLiteral("删除成功"));
        QCOMPARE(rows(QStringLiteral("select Code from Code order by Code")),
                 (QStringList{"a' or 'a'='a", "other"}));
    }

    // Shows how the list is built: numbers bare, text and dates in apostrophes, separated by
    // semicolons. A key field that is binary or not in the field list is left out together with
    // its separator, so "X;N" gives "12" and not ";12".
    void keyValueList_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("empty");
        QTest::newRow("number and text") << "N;T" << "12;'abc'" << false;
        QTest::newRow("binary contributes nothing") << "B" << "" << true;
        QTest::newRow("missing field") << "X;N" << "12" << false;
        // A text key without a value still yields a pair of apostrophes, yet the list counts as
        // empty: having characters is not the same as having a key.
        QTest::newRow("empty text") << "E" << "''" << true;
        QTest::newRow("date") << "D" << "'2026-01-02'" << false;
    }
    void keyValueList()
    {
        QFETCH(QString, keys);
        QFETCH(QString, list);
        QFETCH(bool, empty);
        CSheetFormView host;
        PanelEngine &p = host.Panel();
        // No design is loaded; the fields are set by hand. The number after the name is the column
        // type that decides the form: 3 gives a bare value, 202 and 135 a quoted one, 205 nothing.
        p.FieldList = {{"N", 3, 0, "12"}, {"T", 202, 0, "abc"}, {"B", 205, 0, "xx"},
                       {"E", 202, 0, ""}, {"D", 135, 0, "2026-01-02"}};
        p.KeyFields = keys;
        QCOMPARE(p.BuildKeyValueList(), list);
        // The expected list is passed, which equals the built one because the comparison above has
        // already succeeded.
        QCOMPARE(IsEmptyKeyList(list) == 1, empty);
    }

    // sheet chooses the host: true for the tab page, false for the pop-up. setup names the one
    // condition that refusals() changes, and text is the complete message expected.
    void refusals_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("no add") << true << "noadd" << int(MT_ADD) << "您的权限不允许增加";
        QTest::newRow("no source") << true << "nosql" << int(MT_ADD) << "本对话框无数据源，无法增加数据";
        QTest::newRow("no delete") << true << "nodelete" << int(MT_DELETE) << "您的权限不允许删除";
        // No setup is needed: table and keys are set, but no record was loaded, and that alone
        // stops the delete.
        QTest::newRow("nothing to delete") << true << "" << int(MT_DELETE) << "本对话框无数据可以删除";
        QTest::newRow("read only") << true << "readonly" << int(MT_SAVE) << "您的权限不允许修改数据";
        // The same setup gives different answers by host. A tab page without a table reports that
        // nothing was changed, while the pop-up in the next row reports the absent table.
        QTest::newRow("nothing changed") << true << "notable" << int(MT_SAVE) << "数据不曾被修改,无需保存";
        QTest::newRow("pop-up no table") << false << "notable" << int(MT_SAVE)
                                         << "此窗口没有数据源表，不能保存数据，请检查此窗口的属性";
        QTest::newRow("pop-up no key") << false << "nokey" << int(MT_SAVE)
                                       << "此窗口没有设置主键，不能保存数据，请检查此窗口的属性";
        QTest::newRow("pop-up forced read only") << false << "forced" << int(MT_SAVE)
                                                 << "您的权限不允许修改数据";
    }
    void refusals()
    {
        QFETCH(bool, sheet);
        QFETCH(QString, setup);
        QFETCH(int, code);
        QFETCH(QString, text);
        RecordRequestLog log(db->gateway());
        CSheetFormView tab;
        CMyLog popup;
        QObject *host = sheet ? static_cast<QObject *>(&tab) : &popup;
        PanelEngine &p = sheet ? tab.Panel() : popup.Panel();
        // Starts from a complete source, table and key, so that the refusal can be put down to the
        // single thing the setup takes away.
        p.DataSql = QStringLiteral("select * from Person");
        p.DataTable = QStringLiteral("Person");
        p.KeyFields = QStringLiteral("ID");
        // Most setups change a panel field directly. "forced" goes through the MT_SET_READONLY
        // command instead, so it also checks that the command takes effect on a later save.
        if (setup == "noadd")
            p.ForcedNoAdd = 1;
        else if (setup == "nosql")
            p.DataSql.clear();
        else if (setup == "nodelete")
            p.ForcedNoDelete = 1;
        else if (setup == "readonly")
            p.ForcedReadOnly = 1;
        else if (setup == "notable")
            p.DataTable.clear();
        else if (setup == "nokey")
            p.KeyFields.clear();
        else if (setup == "forced")
            QCOMPARE(sendCommand(&popup, MT_SET_READONLY), 1);
        // A refusal must do three things together: return 0, show exactly one message, and send no
        // request.
        QCOMPARE(sendCommand(host, code), 0);
        QCOMPARE(prompt->texts(), QStringList{text});
        QCOMPARE(prompt->boxes.first().caption, QStringLiteral("提示"));
        QVERIFY(log.requests().isEmpty());
    }

    void validationStopsSave()
    {
        auto root = design::Window(QStringLiteral("W"), 500, 400);
        root->Str3 = QStringLiteral("select * from Person order by ID");
        root->Str4 = QStringLiteral("Person");
        root->Str5 = QStringLiteral("ID");
        auto name = edit(QStringLiteral("NAME"), 40);
        // Makes the value compulsory, in contrast to the 1 that edit() sets.
        name->Ext2 = 0;
        root->Children.push_back(std::move(name));
        QVERIFY(db->storeDesign(72, *root));
        RecordRequestLog log(db->gateway());
        open(72);
        // Removes the loaded "Ann", so the field is both changed and empty. The save then gets as
        // far as the check of values instead of ending with the message that nothing changed.
        type(QStringLiteral("NAME"), QString());
        QCOMPARE(sendCommand(view.get(), MT_SAVE), 0);
        // The message begins with the control's name. Its caption is the warning one, unlike the
        // plain notice used for the refusals.
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("NAME不能为空")});
        QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));
        QVERIFY(log.requests().isEmpty());
    }

    void dispatcherCases()
    {
        RecordRequestLog log(db->gateway());
        open(70);
        // Text message: only the first "&" separates.
        QCOMPARE(sendCommand(view.get(), MT_SEND_SMS, QStringLiteral("13800000000&&hi")), 1);
        QCOMPARE(log.requests().size(), 1);
        QCOMPARE(log.requests()[0].ctrlName, QStringLiteral("13800000000"));
        QCOMPARE(log.requests()[0].table, QStringLiteral("&hi"));
        // An empty number, an empty text and a value without a separator each return 0; the
        // request count checked afterwards stays at 1.
        for (const QString &bad : {QStringLiteral("&13800000000"), QStringLiteral("138&"),
                                   QStringLiteral("no separator")})
            QCOMPARE(sendCommand(view.get(), MT_SEND_SMS, bad), 0);
        QCOMPARE(log.requests().size(), 1);

        // Data source answers.
        QString target, param = QStringLiteral("0");
        int delivered = 0;
        // Param "0" asks for the select statement, which comes back in Target while the result is
        // 0.
        QCOMPARE(sendCommand(view.get(), MT_GET_SOURCE, QString(), &target, &param, &delivered), 0);
        QCOMPARE(target, QStringLiteral("select * from Person order by ID"));
        param = QStringLiteral("1");
        MessageArgs args;
        args.Param = QStringLiteral("1");
        // Param "1" asks for the key instead. Param itself is overwritten with the key fields,
        // Value receives the key value, and the answer is marked as delivered.
        QCOMPARE(int(SendMessage(view.get(), WM_DATACHANGE, MT_GET_SOURCE, LPARAM(&args))), 1);
        QCOMPARE(args.Param, QStringLiteral("id")); // the key fields as designed
        QCOMPARE(args.Value, QStringLiteral("1"));
        QCOMPARE(args.Delivered, 1);

        // Collected values and key information.
        MessageArgs collect;
        // Each pair reads output key = control name. NAME shows Ann and AGE shows 30, so the
        // answer holds them under "a" and "b"; Value carries the question in and the answer out.
        collect.Value = QStringLiteral("a=NAME;b=AGE");
        QCOMPARE(int(SendMessage(view.get(), WM_DATACHANGE, MT_COLLECT_VALUES, LPARAM(&collect))), 1);
        QCOMPARE(collect.Value, QStringLiteral("<Contents><ITEM KEY=\"a\">Ann</ITEM>"
                                               "<ITEM KEY=\"b\">30</ITEM></Contents>"));
        MessageArgs keyInfo;
        QCOMPARE(int(SendMessage(view.get(), WM_DATACHANGE, MT_GET_KEY_INFO, LPARAM(&keyInfo))), 1);
        // Table, key fields and key value of the current record in one document. The key keeps the
        // designer's spelling "id", although the column is called ID.
        QCOMPARE(keyInfo.Value, QStringLiteral("<Contents><LIST>Person</LIST><KEY>id</KEY>"
                                               "<VAL>1</VAL></Contents>"));

        // Codes outside the table.
        for (int code : {2, 10, 11, 12, 13, 14, 15, 16, 80})
            QCOMPARE(sendCommand(view.get(), code), 0);
    }

    // answer 0 means that no reply is queued, because without the design right no question is
    // asked. people is the number of Person rows expected afterwards: 2 when the command stops
    // early, 0 when it has run.
    void initialiseDataIsGuarded_data()
    {
        QTest::addColumn<int>("mayDesign");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("people");
        QTest::newRow("no design right") << 0 << 0 << 0
                                         << QStringList{"您没有设计权限，不能初始化系统数据"} << 2;
        QTest::newRow("not confirmed") << 1 << int(platform::IDNO) << 0
                                       << QStringList{"系统数据初始化将清空所有业务数据，确定要继续吗？"} << 2;
        QTest::newRow("confirmed") << 1 << int(platform::IDYES) << 1
                                   << QStringList{"系统数据初始化将清空所有业务数据，确定要继续吗？",
                                                  "系统数据初始化完成"}
                                   << 0;
    }
    void initialiseDataIsGuarded()
    {
        QFETCH(int, mayDesign);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(QStringList, texts);
        QFETCH(int, people);
        // Overrides the right that init() grants; cleanup() takes it away again.
        g_nMayDesign = mayDesign;
        CSheetFormView host;
        // Queued before the command, as the question is answered while sendCommand() is still
        // running.
        if (answer)
            prompt->answers.enqueue(answer);
        QCOMPARE(sendCommand(&host, MT_INIT_DATA), result);
        QCOMPARE(prompt->texts(), texts);
        // Counts in the database, so a command that only claimed success would be noticed.
        QCOMPARE(rows(QStringLiteral("select ID from Person")).size(), people);
        // The system tables keep their rows.
        QVERIFY(!rows(QStringLiteral("select ID from model")).isEmpty());
    }
};

// Supplies main() and runs the private slots as tests. The class is declared in a source file, so
// the moc output has to be included below it for Q_OBJECT to link.
QTEST_MAIN(TestRecords)
#include "tst_records.moc"
