// The panel's data request: parameters from the preset document or a parameter window, the one
// query of the window data, the reply in the labels, grids refreshed, initial calculations and
// messages.
#include "controls/CStaticCh.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "grid/CGridCtrl.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"
#include "foundation/ProcessFacts.h"

#include <QTest>

namespace {

// Returns the first control of that name, or null. The tests use it to reach the grids, whose
// class they then check with a cast.
QWidget *controlNamed(PanelEngine &panel, const QString &name)
{
    for (const CtrlEntry &entry : panel.AllControls)
        if (entry.name == name)
            return entry.control;
    return nullptr;
}

// Reads what the control holds, which may be rounded; the stored value is in the panel's
// FieldList.
QString valueOf(PanelEngine &panel, const QString &name)
{
    return panel.GetControlValue(name);
}

// The grid queries the service ran for a grid of that name.
int gridQueries(const QString &grid)
{
    // Counts by the exact control name, so the grids G0 and G1 can be followed separately from the
    // window's own query.
    int count = 0;
    for (const QueryLog::Query &query : QueryLog::queries())
        if (query.ctrlName == grid)
            ++count;
    return count;
}

// Builds a preset document with a single entry: the parameter name is its KEY attribute and the
// value is its text.
QString preset(const QString &key, const QString &value)
{
    return design::BehaviourList({{{{QStringLiteral("KEY"), key}}, value}});
}

const QString kMissing = QStringLiteral("参数不全,不能访问数据源.请检查参数设置");

} // namespace

// Most tests store a design, open it as a pop-up or a tab and compare three things: the statement
// in the query log, the values in the labels and the messages raised. replyDistribution builds its
// controls by hand instead and feeds the panel replies directly.
class TestPanelData : public QObject {
    Q_OBJECT

    std::unique_ptr<DesignDatabase> db;
    std::unique_ptr<QueryLog> log;
    // Stands in for the main window and records the debug texts and requests to remove a sheet
    // that the tests check.
    std::unique_ptr<MainWindowStandIn> mainWindow;
    std::unique_ptr<ScriptedPrompt> prompt;

    // Window W over table T, with labels for its columns and two grids.
    std::unique_ptr<CDlgFile1> dataWindow(const QString &sql, const QString &paramWindow = QString())
    {
        // The labels are in capitals while the table has Name and Price; the values are still
        // expected to reach them. Str6 names the window that asks for the parameters and is empty
        // by default.
        auto root = design::Window(QStringLiteral("W"));
        root->Str3 = sql;
        root->Str6 = paramWindow;
        root->Children.push_back(design::Label(QStringLiteral("ID")));
        root->Children.push_back(design::Label(QStringLiteral("NAME")));
        root->Children.push_back(design::Label(QStringLiteral("PRICE")));
        // A master grid the window loads, and a detail grid its master would load.
        for (const auto &[name, type] : {std::pair{"G0", 0}, std::pair{"G1", 1}}) {
            auto grid = design::Grid(QString::fromLatin1(name), type);
            grid->Str2 = QStringLiteral("select * from T");
            grid->Int5 = 100;
            root->Children.push_back(std::move(grid));
        }
        return root;
    }

    // Runs the pop-up of a node modally; the shown window's label values are read while it is
    // shown. Returns DoModal's result.
    int runPopup(int id, const QString &openParams, QStringList *shown)
    {
        CMyLog dialog;
        // The node id and the preset parameters must be in place before DoModal, which generates
        // the window and requests its data.
        dialog.Panel().ModelId = id;
        dialog.Panel().OpenParams = openParams;
        // Handlers are used in the order they were queued. A test with a parameter window
        // therefore queues its handler before calling this method, because that window opens
        // before this one is shown.
        prompt->dialogs.enqueue([&](QObject *d) {
            // Delivers messages the panel posted to itself or its grids, so the labels are read
            // after that work is done.
            QCoreApplication::sendPostedEvents();
            auto *log = static_cast<CMyLog *>(d);
            for (const QString &name : {QStringLiteral("ID"), QStringLiteral("NAME"),
                                        QStringLiteral("PRICE")})
                *shown << valueOf(log->Panel(), name);
            return log->result();
        });
        return dialog.DoModal();
    }

private slots:
    void init()
    {
        // Two decimals for displayed numbers: the third price, 3.14159, is expected as 3.14.
        g_process.SoftPrecision = 2;
        db = std::make_unique<DesignDatabase>();
        QVERIFY(db->isValid());
        QVERIFY(db->execute(QStringLiteral(
            "create table T(ID int primary key, Name varchar(50), Price double)")));
        QVERIFY(db->execute(QStringLiteral(
            "insert into T values(1,'Name1',1.5),(2,'Name2',2.25),(3,'Name3',3.14159)")));
        // Design 20 is the common case with one open parameter; tests that need another design
        // store it under 21 to 23.
        QVERIFY(db->storeDesign(20, *dataWindow(QStringLiteral("select * from T where ID=?PID"))));
        log = std::make_unique<QueryLog>(db->gateway());
        mainWindow = std::make_unique<MainWindowStandIn>();
        prompt = std::make_unique<ScriptedPrompt>();
    }
    void cleanup()
    {
        // The log is built on the database's gateway, so it goes before the database. The main
        // window goes last and is still there while the others are taken down.
        prompt.reset();
        log.reset();
        db.reset();
        mainWindow.reset();
    }

    // ?PID is replaced by 3, which stands in the statement as a plain number. The request carries
    // the node id 20 as its param and the window's name, and asks for page 0.
    void presetParameterShowsRow()
    {
        QStringList shown;
        runPopup(20, preset(QStringLiteral("PID"), QStringLiteral("3")), &shown);
        QCOMPARE(shown, (QStringList{"3", "Name3", "3.14"}));
        const auto queries = QueryLog::pageQueries();
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.first().sql, QStringLiteral("select * from T where ID=3"));
        QCOMPARE(queries.first().pageIndex, 0);
        QCOMPARE(queries.first().param, 20);
        QCOMPARE(queries.first().ctrlName, QStringLiteral("W"));
        QVERIFY(prompt->boxes.isEmpty());
    }

    void parameterValueIsALiteral()
    {
        QStringList shown;
        runPopup(20, preset(QStringLiteral("PID"), QStringLiteral("3 or 1=1")), &shown);
        // A value that is no number is quoted as a whole. The added condition becomes part of a
        // text that matches no ID, so no row comes back and the labels stay empty.
        QCOMPARE(QueryLog::pageQueries().first().sql,
                 QStringLiteral("select * from T where ID='3 or 1=1'"));
        QCOMPARE(shown, (QStringList{"", "", ""}));
    }

    void missingParameterClosesPopup()
    {
        QStringList shown;
        // The preset gives a value under another name, so PID stays open. The pop-up then ends
        // with 0 and sends no query.
        QCOMPARE(runPopup(20, preset(QStringLiteral("Other"), QStringLiteral("3")), &shown), 0);
        QCOMPARE(prompt->texts(), QStringList{kMissing});
        QVERIFY(QueryLog::pageQueries().isEmpty());
        // The debug text shows the statement with its placeholder still in it, which tells which
        // parameter had no value.
        QCOMPARE(mainWindow->debugTexts,
                 QStringList{QStringLiteral("参数不全:select * from T where ID=?PID")});
    }

    void missingParameterClosesTab()
    {
        CSheetFormView view;
        SheetRecord record;
        record.moduleId = 20;
        record.parameter = preset(QStringLiteral("Other"), QStringLiteral("3"));
        // The record is passed by address and used during the call, since SendMessage returns
        // after the view has handled it.
        SendMessage(&view, WM_REFRESHVIEW, 0, LPARAM(&record));
        QCOMPARE(prompt->texts(), QStringList{kMissing});
        // Closing is posted and not done at once, so the tab is not removed while it is still
        // handling the refresh message. The count changes when posted events are delivered.
        QCOMPARE(mainWindow->removeSheets, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(mainWindow->removeSheets, 1);
        // No request, no tail: the grids were not refreshed.
        QCoreApplication::sendPostedEvents();
        // Makes sure that the grid exists; otherwise the count of 0 below would prove nothing.
        QVERIFY(qobject_cast<CGridCtrl *>(controlNamed(view.Panel(), QStringLiteral("G0"))));
        QCOMPARE(gridQueries(QStringLiteral("G0")), 0);
    }

    void tabRefreshResendsSubstitutedQuery()
    {
        CSheetFormView view;
        SheetRecord record;
        record.moduleId = 20;
        record.parameter = preset(QStringLiteral("PID"), QStringLiteral("2"));
        SendMessage(&view, WM_REFRESHVIEW, 0, LPARAM(&record));
        // The window's own data is there as soon as the message returns, while the grids follow
        // later.
        QCOMPARE(valueOf(view.Panel(), QStringLiteral("NAME")), QStringLiteral("Name2"));
        auto *g0 = qobject_cast<CGridCtrl *>(controlNamed(view.Panel(), QStringLiteral("G0")));
        auto *g1 = qobject_cast<CGridCtrl *>(controlNamed(view.Panel(), QStringLiteral("G1")));
        QVERIFY(g0 && g1);
        // The panel drives the loading of the master grid G0 only, by a posted MT_REFRESH.
        QCOMPARE(gridQueries(QStringLiteral("G0")), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(gridQueries(QStringLiteral("G0")), 1);
        // The heading and the three records of T: the grid's statement has no condition, so the
        // window's parameter does not narrow it.
        QCOMPARE(g0->GetRowCount(), 4);
        QCOMPARE(gridQueries(QStringLiteral("G1")), 0);

        // A refresh without arguments. It must send the statement with the 2 already in place and
        // not look for the parameter again.
        PostMessage(&view, WM_DATACHANGE, MT_REFRESH, 0);
        QCoreApplication::sendPostedEvents();
        const auto queries = QueryLog::pageQueries();
        // pageQueries holds just the window's two requests; the grid query counted above is not
        // among them.
        QCOMPARE(queries.size(), 2);
        QCOMPARE(queries[1].sql, queries[0].sql);
        QCOMPARE(queries[1].sql, QStringLiteral("select * from T where ID=2"));
    }

    void parameterWindow()
    {
        auto params = design::Window(QStringLiteral("P"), 300, 200, 3);
        auto pid = design::Label(QStringLiteral("PID"));
        // Int7 marks the control as part of the answer. The label Shown lacks the mark and so must
        // be missing from the collected document.
        pid->Int7 = 1; // submitted
        params->Children.push_back(std::move(pid));
        params->Children.push_back(design::Label(QStringLiteral("Shown")));
        QVERIFY(db->storeDesign(21, *params, 3));
        // The reference may be a caption followed by the id, as here, or the bare id as in the
        // cancelled case; both lead to design 21.
        QVERIFY(db->storeDesign(22, *dataWindow(QStringLiteral("select * from T where ID=?PID"),
                                                QStringLiteral("参数窗口-21"))));
        // The parameter window: the user gives PID 2 and confirms.
        QString collected;
        // Plays the user: it fills PID through a message, confirms with MT_OK and copies the
        // result text while the parameter window still exists.
        prompt->dialogs.enqueue([&](QObject *d) {
            auto *w = static_cast<CMyLog *>(d);
            MessageArgs args;
            args.Target = QStringLiteral("PID");
            args.Value = QStringLiteral("2");
            SendMessage(w, WM_SENDTOWND, MT_SET_VALUE, LPARAM(&args));
            MessageArgs ok;
            SendMessage(w, WM_DATACHANGE, MT_OK, LPARAM(&ok));
            collected = w->Panel().ResultText;
            return w->result();
        });
        QStringList shown;
        // No preset is given, so the value has to come from the parameter window.
        runPopup(22, QString(), &shown);
        // The control's name becomes the element name, and that name is what ?PID is matched with.
        QCOMPARE(collected, QStringLiteral("<Contents><PID>2</PID></Contents>"));
        QCOMPARE(shown, (QStringList{"2", "Name2", "2.25"}));
    }

    void parameterWindowCancelled()
    {
        QVERIFY(db->storeDesign(21, *design::Window(QStringLiteral("P"), 300, 200, 3), 3));
        QVERIFY(db->storeDesign(22, *dataWindow(QStringLiteral("select * from T where ID=?PID"),
                                                QStringLiteral("21"))));
        prompt->dialogs.enqueue([](QObject *d) {
            static_cast<CMyLog *>(d)->reject();
            return static_cast<CMyLog *>(d)->result();
        });
        QStringList shown;
        // Rejecting the parameter window also ends the window that asked for it: DoModal gives 0
        // and no data is requested.
        QCOMPARE(runPopup(22, QString(), &shown), 0);
        QVERIFY(QueryLog::pageQueries().isEmpty());
    }

    void noSqlInitialCalculationsAndMessages()
    {
        auto root = design::Window(QStringLiteral("W"));
        // Each entry names the label for its result and the engine that computes it: 0 works out
        // 1+2 as 3, 1 runs the select and takes the first row's value, Name1, and the entry for 2
        // is expected to give 1.
        root->Str14 = design::BehaviourList({
            {{{"RESULT", "C"}, {"ENGINE", "0"}}, QStringLiteral("1+2")},
            {{{"RESULT", "D"}, {"ENGINE", "1"}}, QStringLiteral("select Name from T order by ID")},
            {{{"RESULT", "E"}, {"ENGINE", "2"}}, QStringLiteral("@^NullTrue")},
        });
        // An initial message addressed to F, whose parameter text the label must show afterwards.
        root->Str13 = design::BehaviourList(
            {{{{"ACCEPT", "F"}, {"SENDCON", "0"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "msg"}},
              QString()}});
        for (const char *name : {"C", "D", "E", "F"})
            root->Children.push_back(design::Label(name));
        QVERIFY(db->storeDesign(23, *root));
        CMyLog dialog;
        dialog.Panel().ModelId = 23;
        // The controls must exist before the request, because the results are written into them.
        // The window is not run modally here.
        QVERIFY(dialog.GenerateWindow());
        dialog.RequestWindowData(1);
        QCOMPARE(valueOf(dialog.Panel(), QStringLiteral("C")), QStringLiteral("3"));
        QCOMPARE(valueOf(dialog.Panel(), QStringLiteral("D")), QStringLiteral("Name1"));
        QCOMPARE(valueOf(dialog.Panel(), QStringLiteral("E")), QStringLiteral("1"));
        QCOMPARE(valueOf(dialog.Panel(), QStringLiteral("F")), QStringLiteral("msg"));
        // The window has no statement, so no page query is sent; the select of the calculation for
        // D is not counted as one.
        QVERIFY(QueryLog::pageQueries().isEmpty());
    }

    // One dialog goes through a series of replies, and each step builds on the labels and the
    // field list left by the one before. Moving or removing a step changes what the later ones
    // must expect.
    void replyDistribution()
    {
        CMyLog dialog;
        PanelEngine &p = dialog.Panel();
        for (const char *name : {"A", "N", "T"}) {
            auto *label = new CStaticCh;
            label->m_strName = name;
            label->m_strCaption.clear();
            label->CreateCtrl(QRect(0, 0, 10, 10), &dialog);
            // Without a design nothing fills the panel's lists, so the labels are entered in both
            // of them by hand.
            p.AllControls.append({name, label, QString()});
            p.ControlList.append({name, label, QString()});
        }
        CGetData reply;
        reply.Status = 1;
        // Describes two fields and gives both the same digits, so the number field A and the text
        // field N can be compared.
        reply.DataXml = QStringLiteral(
            "<DATA><FIELD><COL TYPE=\"5\" ATTR=\"0\">A</COL><COL TYPE=\"202\" ATTR=\"0\">N</COL>"
            "</FIELD><ROW><A>1.23456</A><N>1.23456</N></ROW></DATA>");
        SendMessage(&dialog, WM_SOCKETRET, RT_DATA, LPARAM(&reply));
        QCOMPARE(valueOf(p, "A"), QStringLiteral("1.23"));
        // A text field's digits reach the label unchanged; the label shows them by its own rule.
        QCOMPARE(valueOf(p, "N"), QStringLiteral("1.23"));
        QCOMPARE(p.FieldList.size(), 2);
        // The field list keeps the stored values: a key is made of them.
        QCOMPARE(p.FieldList[0].Value, QStringLiteral("1.23456"));
        QCOMPARE(p.FieldList[1].Value, QStringLiteral("1.23456"));
        // FIELD without ROW rebuilds the field list and touches no control.
        reply.DataXml = QStringLiteral("<DATA><FIELD><COL TYPE=\"3\" ATTR=\"0\">T</COL></FIELD></DATA>");
        SendMessage(&dialog, WM_SOCKETRET, RT_DATA, LPARAM(&reply));
        // The new description replaces the old list: T is now the one known field, while label A
        // keeps its earlier text because no row came.
        QCOMPARE(p.FieldList.size(), 1);
        QCOMPARE(valueOf(p, "A"), QStringLiteral("1.23"));
        // A ROW without FIELD fills the fields kept from before.
        reply.DataXml = QStringLiteral("<DATA><ROW><T>9</T><A>5</A></ROW></DATA>");
        SendMessage(&dialog, WM_SOCKETRET, RT_DATA, LPARAM(&reply));
        QCOMPARE(valueOf(p, "T"), QStringLiteral("9"));
        // The row also has A with 5, but A is no longer in the field list, so its label keeps
        // 1.23.
        QCOMPARE(valueOf(p, "A"), QStringLiteral("1.23"));
        // Detail controls reload against the master record; the totals go to the panel itself.
        auto *detail = new ProbeControl;
        // The probe notes the messages it receives, and the dialog as parent takes care of
        // deleting it.
        detail->setParent(&dialog);
        p.AllControls.append({QStringLiteral("D"), detail, QString()});
        // DetailBinding names the controls to be reloaded when a master record arrives.
        p.DetailBinding = QStringLiteral("D");
        reply.DataXml = QStringLiteral("<DATA><ROW><T>8</T></ROW></DATA>");
        reply.TotalsXml = QStringLiteral("<Contents><ITEM KEY=\"N\">tot</ITEM></Contents>");
        SendMessage(&dialog, WM_SOCKETRET, RT_DATA, LPARAM(&reply));
        QCOMPARE(detail->received.size(), 1);
        QCOMPARE(detail->received.first().code, int(MT_REFRESH));
        // The detail control is sent the complete reply document, from which it can take the
        // master's values, with the dialog as sender.
        QCOMPARE(detail->received.first().value, reply.DataXml);
        QCOMPARE(detail->received.first().sender, &dialog);
        // N is not in the field list at this point, so this text can come from the totals alone.
        QCOMPARE(valueOf(p, "N"), QStringLiteral("tot"));
        // A failed window-data reply shows its message and changes no control.
        CGetData failed;
        // Status is not set to 1 here, as it was for the replies that succeeded, and the message
        // text is what the user must see.
        failed.Message = QStringLiteral("坏了");
        SendMessage(&dialog, WM_SOCKETRET, RT_DATA, LPARAM(&failed));
        QCOMPARE(prompt->texts(), QStringList{"坏了"});
        QCOMPARE(valueOf(p, "T"), QStringLiteral("8"));
        prompt->boxes.clear();
        // Delete: bound controls cleared, the reply's values shown, then the notice.
        CGetData deleted;
        deleted.Status = 1;
        // The delete reply holds no data, so after the clearing there is nothing to show and T
        // ends up empty.
        SendMessage(&dialog, WM_SOCKETRET, RT_DELETE, LPARAM(&deleted));
        QCOMPARE(valueOf(p, "T"), QString());
        CGetData saved;
        // A failed save without a message of its own falls back to the standard text. The list
        // below holds two notices because the earlier failure was cleared from it.
        saved.Status = 0;
        SendMessage(&dialog, WM_SOCKETRET, RT_SAVE, LPARAM(&saved));
        QCOMPARE(prompt->texts(), (QStringList{"删除成功", "数据保存失败"}));
    }
};

// Supplies main() with an application object, which the widgets need. The moc file is included
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestPanelData)
#include "tst_paneldata.moc"
