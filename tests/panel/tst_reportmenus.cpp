// A panel's reports: the report menu of MT_PRINT and MT_PREVIEW with its texts and requests, the
// report request filled from the window's and its grids' answers to MT_DATA_LIST_REQUEST, and the
// hand-off to printing and preview.
#include "data/CDlgFile1.h"
#include "data/ReportRequests.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"
#include "panel/ReportHandOff.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"

#include <QTest>

namespace {

// The report requests the service answered, by code, in order.
QList<int> &requestCodes()
{
    // The list is static, so it outlives a single test function; init() empties it, otherwise
    // codes from an earlier data row would be counted again.
    static QList<int> codes;
    return codes;
}

// Wraps a request handler so that its code is noted before it runs. The handler is a template
// argument rather than a captured value, which makes each instance an ordinary function with its
// own identity that SetHandler can take in place of the original. The answer is still the real
// handler's, so the tests run against the stored model.
template<RequestHandler Handler>
void recorded(CLocalDataService &service, CSendData &request, CGetData &reply,
              const SessionContext &session)
{
    requestCodes().append(request.Command);
    Handler(service, request, reply, session);
}

// One call of a hand-off callback. The request is kept as a copy, so it can be examined after the
// command has returned; the window pointer is not owned and serves for comparison.
struct HandedOn {
    QString road; // "print" or "preview"
    CSendData request;
    QWidget *window = nullptr;
};

// A report template root: the master grid in Str1, the attached grids in Str2.
std::unique_ptr<CDlgFile1> reportRoot(const QString &master, const QString &attached)
{
    auto root = std::make_unique<CDlgFile1>();
    root->Str1 = master;
    root->Str2 = attached;
    return root;
}

} // namespace

// Each test gets a fresh database, prompt, hand-off and panel from init(). Some tests call
// BuildReportRequest directly with a hand-written report list, others send the panel a command and
// look at what the prompt, requestCodes() and handedOn have recorded.
class TestReportMenus : public QObject {
    Q_OBJECT
    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<CMyLog> panel;
    QList<HandedOn> handedOn;

    // A grid of the panel, without rows, with what it tells a report (query mode: its designed
    // SQL and relation; otherwise the SQL it last sent and its filter).
    CGridCtrl *addGrid(const QString &name, int queryMode, const QString &relation = QString())
    {
        // The members set below decide the answer to a report. With the name G1 and filter k<9,
        // query mode gives "select * from G1 Where k<9" from SQLText, while the other mode gives
        // the remembered page statement with its AndFilter() left in place and k<9 as a separate
        // field.
        auto *grid = new CGridCtrl(0, 0, 0, 0, panel.get());
        grid->Name = name;
        grid->GridType = queryMode;
        grid->SQLText = QStringLiteral("select * from %1 WhereFilter()").arg(name);
        // The page it last asked for: the statement as designed, its values beside it.
        CSendData page;
        page.Sql = QStringLiteral("select * from %1 where k>?min AndFilter()").arg(name);
        page.Contents = QStringLiteral("<Contents><ITEM KEY=\"min\">0</ITEM></Contents>");
        grid->RememberPageRequest(page);
        grid->FilterText = QStringLiteral("k<9");
        grid->DataList = name + QStringLiteral("表");
        grid->DataKeyField = QStringLiteral("ID");
        grid->RelationRegulation = relation;
        // The entry in AllControls is what gives the grid its name within the window; a report's
        // master and attached names are matched against such names.
        panel->Panel().AllControls.append({name, grid, QString()});
        return grid;
    }

    // Adds a report node under the given parent and, when a root is passed, writes that object
    // into the node's ShowObject. A null root leaves the node without a structure. Returns false
    // as soon as one step fails, so callers can wrap the call in QVERIFY. The name is filled in
    // last, so a percent sign in it is not taken for a place marker.
    bool storeReport(int id, int parent, const QString &name, const CDlgFile1 *root)
    {
        return db->execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                          "values(%1,%2,'%3',4,0)").arg(id).arg(parent).arg(name))
            && (!root || [&] {
                   // This part runs after the insert has succeeded, because the recordset has to
                   // find the new row by its ID before it can edit it.
                   CADORecordset rs(&db->db());
                   if (!rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id)))
                       return false;
                   rs.Edit();
                   return rs.SetFieldObject(root, QStringLiteral("ShowObject")) && rs.Update();
               }());
    }

    // Sends a command to the panel the way a control would. SendMessage returns after the command
    // has been handled, so a pointer to the local args is valid for the whole call. An empty value
    // makes MT_PRINT and MT_PREVIEW go through the menu.
    LRESULT command(int code, const QString &value = QString())
    {
        MessageArgs args;
        args.Value = value;
        return SendMessage(panel.get(), WM_DATACHANGE, code, LPARAM(&args));
    }

private slots:
    void init()
    {
        db = std::make_unique<DesignDatabase>();
        QVERIFY(db->isValid());
        CLocalDataService &service = db->gateway().DataService();
        // Both handlers are replaced by recording ones before the panel exists, so no request for
        // a report list or structure can pass uncounted.
        service.SetHandler(REQ_GET_CHILD_PANELS, recorded<HandleGetChildPanels>);
        service.SetHandler(REQ_GET_PANEL, recorded<HandleGetPanel>);
        requestCodes().clear();
        prompt = std::make_unique<ScriptedPrompt>();
        handedOn.clear();
        // The callbacks store the request instead of printing or showing it. They capture this,
        // and the hand-off is set for the whole program, which is why cleanup() replaces it with
        // an empty one.
        ReportHandOff handOff;
        handOff.print = [this](const CSendData &r, QWidget *w) { handedOn.append({"print", r, w}); };
        handOff.preview = [this](const CSendData &r, QWidget *w) { handedOn.append({"preview", r, w}); };
        SetReportHandOff(std::move(handOff));
        panel = std::make_unique<CMyLog>();
        PanelEngine &engine = panel->Panel();
        // ModelId 20 is the parent under which the tests store their reports, and the window name
        // is what a report's master or a request's Target must equal to mean the window itself.
        engine.ModelId = 20;
        engine.WindowName = QStringLiteral("订单窗");
        engine.DataSql = QStringLiteral("select * from Orders where No='A1'");
        engine.DataTable = QStringLiteral("Orders");
        engine.KeyFields = QStringLiteral("No;Line");
        // The field names differ in case from KeyFields, so finding a key's value has to ignore
        // case. The type decides the form of the value: the field of type 202 appears quoted and
        // the one of type 3 bare, giving "'A1';2" for the key "No;Line".
        engine.FieldList = {{QStringLiteral("NO"), 202, 0, QStringLiteral("A1")},
                            {QStringLiteral("LINE"), 3, 0, QStringLiteral("2")}};
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the panel goes while its hand-off, prompt and
        // database are still there, so nothing it does on destruction meets a missing one.
        panel.reset();
        SetReportHandOff({});
        prompt.reset();
        db.reset();
    }

    // Attached grids' answers are joined by "$" once something was collected; a grid not on the
    // window answers nothing.
    void attachedGrids_data()
    {
        QTest::addColumn<QStringList>("relations");
        QTest::addColumn<QString>("attached");
        QTest::addColumn<QString>("keyConditions");
        QTest::addColumn<QString>("sql");
        // The empty middle answer still gets its separator, because r1 was already collected:
        // "r1", then "r1$", then "r1$$r3". That keeps the third relation in third place.
        QTest::newRow("r1, empty, r3") << QStringList{"r1", "", "r3"} << "G1;G2;G3" << "r1$$r3"
                                       << "select * from G1 Where k<9$select * from G2 Where k<9$"
                                          "select * from G3 Where k<9";
        // Nothing is collected when the empty answer arrives, nor when r2 follows, so no "$" is
        // put in front. The statements are both non-empty and keep theirs.
        QTest::newRow("empty, r2") << QStringList{"", "r2"} << "G1;G2" << "r2"
                                   << "select * from G1 Where k<9$select * from G2 Where k<9";
        // The missing name leaves no trailing "$" either, so it differs from a grid that answers
        // with an empty text.
        QTest::newRow("unknown grid adds nothing") << QStringList{"r1"} << "G1;无此表" << "r1"
                                                   << "select * from G1 Where k<9";
    }
    void attachedGrids()
    {
        QFETCH(QStringList, relations);
        QFETCH(QString, attached);
        QFETCH(QString, keyConditions);
        QFETCH(QString, sql);
        // Creates G1, G2 and so on, one for each relation; a name in the attached list beyond
        // these has no control behind it.
        for (int i = 0; i < relations.size(); ++i)
            addGrid(QStringLiteral("G%1").arg(i + 1), 1, relations.at(i));
        // The row's text is the report id that BuildReportRequest is asked for, and its attributes
        // name the master and attached grids. The master is left empty here, so the collected
        // values come from the attached grids.
        const QString list = QStringLiteral("<Contents><ROW NODENAME=\"单\" ROWLISTCTRL=\"\" "
                                            "ATTACHLISTCTRL=\"%1\">31</ROW></Contents>").arg(attached);
        QString refusal;
        const CSendData request = panel->Panel().BuildReportRequest(QStringLiteral("31"), list, &refusal);
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QCOMPARE(request.Command, int(REQ_BUILD_REPORT));
        QCOMPARE(request.Param, 31);
        QCOMPARE(request.KeyConditions, keyConditions);
        QCOMPARE(request.Sql, sql);
        // Every data row lists G1 first, so the first part of the joined table names is the same
        // in all of them.
        QCOMPARE(request.TableName.split(u'$').first(), QStringLiteral("G1表"));
        QVERIFY(requestCodes().isEmpty()); // the structure was given
    }

    // The master's answer: the window itself gives its data source as designed, its values and
    // the key values of its record; a grid outside query mode the statement of its last page as
    // designed, its values and its filter, and no relation.
    void masterAnswer_data()
    {
        QTest::addColumn<QString>("master");
        QTest::addColumn<QStringList>("fields"); // AutoRule, Contents, Filter, Text5, Text6, Text7, Totals
        QTest::newRow("the window") << "订单窗"
            << QStringList{"select * from Orders where No=?No", "<Contents><ITEM KEY=\"No\">A1</ITEM></Contents>",
                           "", "Orders", "No;Line", "'A1';2", ""};
        // The grid has the relation ID=OID, yet Totals is empty: outside query mode it is not
        // passed on.
        QTest::newRow("a grid") << "G1"
            << QStringList{"select * from G1 where k>?min AndFilter()", "<Contents><ITEM KEY=\"min\">0</ITEM></Contents>",
                           "k<9", "G1表", "ID", "", ""};
        // In query mode the filter is already worked into the statement, so Filter and Contents
        // are empty and the relation appears in Totals.
        QTest::newRow("a grid in query mode") << "G2"
            << QStringList{"select * from G2 Where k<9", "", "", "G2表", "ID", "", "ID=OID"};
        // An unknown master is not a refusal: the request is built with these fields empty.
        QTest::newRow("no such control") << "无" << QStringList{"", "", "", "", "", "", ""};
    }
    void masterAnswer()
    {
        QFETCH(QString, master);
        QFETCH(QStringList, fields);
        // Both grids get the same relation, so the differences between their answers come from the
        // mode alone.
        addGrid(QStringLiteral("G1"), 0, QStringLiteral("ID=OID"));
        addGrid(QStringLiteral("G2"), 1, QStringLiteral("ID=OID"));
        const QString list = QStringLiteral("<Contents><ROW ROWLISTCTRL=\"%1\">32</ROW></Contents>").arg(master);
        // Replaces the literal statement of init() by one with a marker and gives the value
        // separately, to show that the two reach the request unmerged.
        panel->Panel().DataSql = QStringLiteral("select * from Orders where No=?No");
        panel->Panel().ParamValues = QStringLiteral("<Contents><ITEM KEY=\"No\">A1</ITEM></Contents>");
        QString refusal;
        const CSendData r = panel->Panel().BuildReportRequest(QStringLiteral("32"), list, &refusal);
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE((QStringList{r.AutoRule, r.Contents, r.Filter, r.Text5, r.Text6, r.Text7, r.Totals}), fields);
    }

    void dataListAnswers()
    {
        // G1 is there to show that a request without a Target is not answered by some control that
        // happens to exist; it returns 0 and leaves Value untouched.
        addGrid(QStringLiteral("G1"), 0);
        MessageArgs args;
        QCOMPARE(int(SendMessage(panel.get(), WM_DATACHANGE, MT_DATA_LIST_REQUEST, LPARAM(&args))), 0);
        QVERIFY(args.Value.isEmpty());
        args.Target = QStringLiteral("订单窗");
        QCOMPARE(int(SendMessage(panel.get(), WM_DATACHANGE, MT_DATA_LIST_REQUEST, LPARAM(&args))), 1);
        QCOMPARE(args.Value, QStringLiteral("<Contents><SQL>select * from Orders where No='A1'</SQL><VALUES></VALUES><FILTER></FILTER>"
                                            "<DATALIST>Orders</DATALIST><DATAKEY>No;Line</DATAKEY>"
                                            "<DATAKEYVAL>'A1';2</DATAKEYVAL><RELATION></RELATION></Contents>"));
        // Value still holds the window's answer at this point, so the empty document proves that
        // it was overwritten. The result is 1 all the same: it tells that the request was handled,
        // not that the name was found.
        args.Target = QStringLiteral("无");
        QCOMPARE(int(SendMessage(panel.get(), WM_DATACHANGE, MT_DATA_LIST_REQUEST, LPARAM(&args))), 1);
        QCOMPARE(args.Value, QStringLiteral("<Contents/>"));
    }

    // MT_PRINT with a report id asks for that report's structure and hands it on without a menu.
    void printById()
    {
        // Query mode is needed here, as it is what lets the relation reach KeyConditions.
        addGrid(QStringLiteral("G1"), 1, QStringLiteral("No=OrderNo"));
        QVERIFY(storeReport(125, 20, QStringLiteral("订单表"), reportRoot(QStringLiteral("订单窗"), QStringLiteral("G1")).get()));
        QCOMPARE(int(command(MT_PRINT, QStringLiteral("125"))), 1);
        QVERIFY(prompt->menus.isEmpty());
        // One structure request and no child list: the id in the command makes the list
        // unnecessary.
        QCOMPARE(requestCodes(), QList<int>{REQ_GET_PANEL});
        QCOMPARE(handedOn.size(), 1);
        QCOMPARE(handedOn.first().road, QStringLiteral("print"));
        QCOMPARE(handedOn.first().window, panel.get());
        const CSendData &r = handedOn.first().request;
        QCOMPARE(r.Param, 125);
        // The key values come from the window as master, the relation below from G1 as attached
        // grid, so both parts of the stored template were used.
        QCOMPARE(r.Text7, QStringLiteral("'A1';2"));
        QCOMPARE(r.KeyConditions, QStringLiteral("No=OrderNo"));
    }

    // Without a value the user picks one of the window's reports from a menu.
    void reportMenu_data()
    {
        QTest::addColumn<QStringList>("names"); // reports under the window; "" for no name
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<QStringList>>("menus");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("no reports") << QStringList{} << "" << 0 << QList<QStringList>{}
                                    << QStringList{"当前对话框下无报表可显示"};
        QTest::newRow("two, second chosen") << QStringList{"甲表", "乙表"} << "乙表" << 1
                                            << QList<QStringList>{{"甲表", "乙表"}} << QStringList{};
        QTest::newRow("menu closed") << QStringList{"甲表"} << "" << 0
                                     << QList<QStringList>{{"甲表"}} << QStringList{};
        // The inner braces stand for one menu without entries, whereas an empty outer list means
        // that no menu was opened. Nameless reports still count as reports, so the box of the
        // first row does not appear.
        QTest::newRow("rows without names: an empty menu") << QStringList{"", ""} << "" << 0
                                                           << QList<QStringList>{{}} << QStringList{};
    }
    void reportMenu()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, choice);
        QFETCH(int, result);
        QFETCH(QList<QStringList>, menus);
        QFETCH(QStringList, boxes);
        // The reports get the IDs 60, 61 and so on in the order of names, so the second one,
        // chosen in the data, is 61 in the check below.
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(storeReport(60 + i, 20, QStringLiteral("R%1").arg(i), reportRoot(QString(), QString()).get()));
            if (names.at(i).isEmpty())
                QVERIFY(db->execute(QStringLiteral("update model set NodeName='' where ID=%1").arg(60 + i)));
            else
                QVERIFY(db->execute(QStringLiteral("update model set NodeName='%1' where ID=%2").arg(names.at(i)).arg(60 + i)));
        }
        // Without a queued choice the scripted menu counts as closed, which is how the rows with
        // an empty choice get the result 0.
        if (!choice.isEmpty())
            prompt->menuChoices.enqueue(choice);
        QCOMPARE(int(command(MT_PREVIEW)), result);
        QCOMPARE(prompt->texts(), boxes);
        // The guard is needed because first() must not be called on an empty list.
        if (!boxes.isEmpty())
            QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));
        QCOMPARE(prompt->menus, menus);
        // value(0) gives 0 for an empty list, so a missing request fails the comparison instead of
        // stopping the program.
        QCOMPARE(requestCodes().value(0), int(REQ_GET_CHILD_PANELS));
        // The command's result doubles as the expected number of hand-offs: 1 when a report was
        // chosen, 0 otherwise.
        QCOMPARE(handedOn.size(), result);
        if (result) {
            QCOMPARE(handedOn.first().road, QStringLiteral("preview"));
            QCOMPARE(handedOn.first().request.Param, 61);
            QCOMPARE(requestCodes().size(), 1); // the menu's list already holds the structure
        }
    }
};

// The panel and grids are widgets and need the application object this macro creates. The moc
// include below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestReportMenus)
#include "tst_reportmenus.moc"
