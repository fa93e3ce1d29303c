// The grid's property sheet on the client's own road: the administrator opens the window
// designer from a node button's menu, picks the node's grid, opens 属性设置, chooses two key
// fields, two records per page, and adds a row operation, confirms the sheet and
// saves the design. The node's pop-up from the module tree then shows the grid paged by the new
// page size with the operation's icon in its operation column, which reacts to the pointer.
#include "app/ClientParts.h"
#include "controls/CCoolTabCtrl.h"
#include "designer/CDlgFrame.h"
#include "designer/CDlgView.h"
#include "designer/CGridBaseSet.h"
#include "designer/CGridModifySet.h"
#include "designer/CGridOprateDlg.h"
#include "designer/CGridPropertySet.h"
#include "designer/DesignerCommands.h"
#include "foundation/Session.h"
#include "grid/CGridCtrl.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "reminders/CMsgSet.h"
#include "reminders/CMsgTrigger.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Drives the running client through one designer session after another, with no person at the
// keyboard. Each modal dialog is answered by a handler queued in ScriptedPrompt beforehand. A
// handler may press a button that opens the next dialog, so handlers are queued in opening order
// before the action that starts the chain. They write into locals of the test, and the comparisons
// follow once the action has returned. The set-up seeds one database and starts one client that
// the test functions share, so what one function saves is there for the next.
const QString kRoadDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// The first entry with the name decides. The result is null when no entry has it, and also when
// that control is not a T, so callers check for both at once.
template <typename T>
T *named(const QList<CtrlEntry> &list, const QString &name)
{
    for (const CtrlEntry &entry : list)
        if (entry.name == name)
            return qobject_cast<T *>(entry.control.data());
    return nullptr;
}

// The stock window: a grid over T without keys, paged by 100.
std::unique_ptr<CDlgFile1> stockDesign()
{
    auto root = design::Window(QStringLiteral("库存"), 520, 360);
    root->Int7 = 1;
    // Str4, the slot for the key fields, stays unset here, so the keys the test reads later must
    // come from the property sheet.
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 10, 480, 280));
    grid->Str2 = QStringLiteral("select * from T order by ID");
    grid->Str3 = QStringLiteral("T");
    grid->Int5 = 100;
    grid->Ext4 = 1;
    grid->Str20 = QStringLiteral("您真的要删除当前记录吗?");
    root->Children.push_back(std::move(grid));
    return root;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the later ones rely on the client
// that initTestCase started. Members are destroyed in reverse order, so app goes before the home
// folder it was started in.
class TestGridPropertyRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;
    // Kept open across the data rows of messageRuleChecksItsFields. QPointer turns null when the
    // window is destroyed, which makes the null checks valid. The local of the same name in
    // keysPagesAndOperationReachTheWindow hides it, so it is still null when the first data row
    // runs.
    QPointer<CDlgFrame> designer;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kRoadDb));
        QStringList statements = {
            "create table T(ID int, CODE varchar(20), NAME varchar(40), QTY int)",
            "create table Customers(ID int, 姓名 varchar(20), 电话 varchar(20), 电话2 varchar(20))",
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'仓库',0,0)",
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'库存',2,1)",
        };
        // Every %1 takes i and %2 takes i * 10, so i = 3 gives (3,'C3','物品3',30). The five records
        // are what the page count further down rests on.
        for (int i = 1; i <= 5; ++i)
            statements << QStringLiteral("insert into T values(%1,'C%1','物品%1',%2)").arg(i).arg(i * 10);
        const QString seeded = clientroad::SeedDatabase(kRoadDb, {
            .statements = statements,
            .granted = {1, 2},
            .designs = {{2, stockDesign()}},
        });
        // An empty text means the seeding went through; any other text becomes the failure
        // message.
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void keysPagesAndOperationReachTheWindow()
    {
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);
        CDlgFrame *designer = clientroad::OpenWindowDesigner(frame, *prompt, 2);
        QVERIFY(designer);
        CDlgView *canvas = designer->View();
        auto *grid = named<CGridCtrl>(canvas->ControlList, QStringLiteral("Grid0"));
        QVERIFY(grid);
        // The properties command works on the selected control, so the grid is clicked first,
        // through the overlay and at its centre in canvas coordinates.
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, canvas->CanvasRect(grid).center());
        QCOMPARE(canvas->SelectedControl.data(), static_cast<QWidget *>(grid));

        // The sheet: keys ID and CODE, two records per page, then a row operation on 增删改.
        bool sheetShown = false;
        // Answers the property sheet. It captures locals by reference, which holds because the
        // sheet is opened and closed inside trigger() below.
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *sheet = qobject_cast<CGridPropertySet *>(object);
            if (!sheet)
                return 0;
            sheetShown = true;
            CGridBaseSet *base = sheet->BasePage();
            auto *first = base->findChild<QComboBox *>(QStringLiteral("1027"));
            auto *second = base->findChild<QComboBox *>(QStringLiteral("1028"));
            // findText gives -1 for a field that is not offered, which leaves the box without a
            // choice and makes the comparison with "ID;CODE" fail.
            first->setCurrentIndex(first->findText(QStringLiteral("ID")));
            second->setCurrentIndex(second->findText(QStringLiteral("CODE")));
            base->findChild<QSpinBox *>(QLatin1String(CGridBaseSet::kPageSizeEdit))->setValue(2);
            sheet->show();
            if (!clientroad::SaveScreenshot(sheet, QStringLiteral("grid-property-sheet.png"), 100))
                return 0;
            sheet->Strip()->SetActivePage(3);
            // The click opens the row operation editor and comes back after the next queued
            // handler has dealt with it. Only then is the sheet confirmed with button "1".
            sheet->ModifyPage()->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            sheet->findChild<QPushButton *>(QStringLiteral("1"))->click();
            // Passes on what the sheet itself decided, so a sheet that refused to close is not
            // reported as accepted.
            return sheet->result();
        });
        // Queued second because the editor opens from within the first handler.
        prompt->dialogs.enqueue([](QObject *object) {
            auto *editor = qobject_cast<CGridOprateDlg *>(object);
            if (!editor)
                return 0;
            editor->findChild<QLineEdit *>(QStringLiteral("1014"))->setText(QStringLiteral("QTY"));
            editor->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(2);
            // This text comes back as the operation's IMAGETIP, which the pop-up's grid is checked
            // for at the end.
            editor->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("清零"));
            editor->findChild<QPlainTextEdit *>(QStringLiteral("1011"))
                ->setPlainText(QStringLiteral("update T set QTY=0 where ID=?ID"));
            editor->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return editor->result();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();
        QVERIFY(sheetShown);
        // The grid on the canvas already carries the sheet's values here, before the design is
        // saved.
        QCOMPARE(canvas->Modified, 1);
        QCOMPARE(grid->DataKeyField, QStringLiteral("ID;CODE"));
        QCOMPARE(grid->RowOperations().size(), 1);

        designer->CommandAction(CDlgView::ID_SAVE_DESIGN)->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        designer->close();
        // Carries out deletions left pending by close() now, instead of at the next return to the
        // event loop, so the designer does not linger while the pop-up opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The module tree opens the window: the grid pages by two with the operation's icon.
        QString keys;
        // None of these start values equals an expected one, so a handler that gives up early
        // fails the comparisons.
        int pages = -1, rows = -1, hovered = -2;
        QString tip;
        // QVERIFY leaves its function with a plain return, which does not fit a handler that
        // returns int. The values are therefore collected here and compared after the click.
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            auto *shown = named<CGridCtrl>(window->Panel().AllControls, QStringLiteral("Grid0"));
            // Row 0 is the header, so more than one row means that data has arrived. The wait
            // keeps events running while the rows load.
            if (!shown || !QTest::qWaitFor([shown] { return shown->GetRowCount() > 1; }, 30000))
                return int(QDialog::Rejected);
            keys = shown->DataKeyField;
            pages = shown->TotalPages;
            rows = shown->GetRowCount() - 1;
            if (!shown->RowOperations().isEmpty())
                tip = shown->RowOperations().first().IMAGETIP;
            QRect cell;
            shown->GetCellRect(1, 0, &cell);
            // Only the height comes from the cell in column 0; x = 12 is meant to fall on the
            // first operation's icon, hence the expected index 0.
            QTest::mouseMove(shown->viewport(), QPoint(12, cell.center().y()));
            hovered = shown->GetHoverOperation();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QCOMPARE(keys, QStringLiteral("ID;CODE"));
        QCOMPARE(rows, 2);
        // Five records at two a page make pages of 2, 2 and 1.
        QCOMPARE(pages, 3);
        QCOMPARE(tip, QStringLiteral("清零"));
        QCOMPARE(hovered, 0);
    }

    // 表格设置 → 短信触发器 → 增加 on a grid whose 数据源表 is left empty: 号码字段 offers the text
    // fields of the grid's statement; a typed name that is no field is refused and nothing is
    // stored; the message's "?name"/"~name" references are read as the filler reads them (Chinese
    // text may follow a name), and one that names no field is named in a warning before the rule
    // is stored.
    void messageRuleChecksItsFields_data()
    {
        QTest::addColumn<QString>("phone"); // chosen or typed in 号码字段
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("answer"); // to a warning
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("stored"); // "PhoneField|Content" of the rule, empty for none
        const QString warning = QStringLiteral("消息内容中的参数%1不是数据源语句的字段,发送时取不到值,这条短信不会发出。"
                                               "参数必须为字段名称。\r\n仍然保存吗?");
        // 姓名 and ID are both fields and end where other Chinese text begins, so no box appears and
        // the queued answer goes unused.
        QTest::newRow("fields of the statement") << QStringLiteral("电话") << QStringLiteral("?姓名您好,订单?ID已保存")
                                                 << int(platform::IDYES) << QStringList()
                                                 << QStringLiteral("电话|?姓名您好,订单?ID已保存");
        // 电话 and 电话2 are both fields and one begins with the other; the reference must resolve
        // without a warning.
        QTest::newRow("a name followed by Chinese text") << QStringLiteral("电话2") << QStringLiteral("~电话2已登记")
                                            << int(platform::IDYES) << QStringList()
                                            << QStringLiteral("电话2|~电话2已登记");
        QTest::newRow("typed, no such field")
            << QStringLiteral("手机") << QStringLiteral("您好") << int(platform::IDYES)
            << QStringList{QStringLiteral("号码字段“手机”不是数据源语句的字段,请从列表中选择号码字段。")} << QString();
        // No field name matches the start of the run, so the warning quotes all of it, 您好
        // included.
        QTest::newRow("a name of no field, not stored")
            << QStringLiteral("电话") << QStringLiteral("?客户您好") << int(platform::IDNO)
            << QStringList{warning.arg(QStringLiteral("?客户您好"))} << QString();
        // Latin letters after a name stay part of it, as the filler reads it.
        QTest::newRow("a Latin run longer than a field")
            << QStringLiteral("电话") << QStringLiteral("订单?IDx") << int(platform::IDNO)
            << QStringList{warning.arg(QStringLiteral("?IDx"))} << QString();
        // The two unknown references are joined with "、" in one warning, while ?姓名 is left out as
        // a real field. After IDYES the content is stored unchanged.
        QTest::newRow("names of no field, stored anyway")
            << QStringLiteral("电话") << QStringLiteral("?客户 ?姓名 ~日期") << int(platform::IDYES)
            << QStringList{warning.arg(QStringLiteral("?客户、~日期"))} << QStringLiteral("电话|?客户 ?姓名 ~日期");
    }
    // Runs once per data row through three nested dialogs: the property sheet opens the rule list,
    // which opens the rule editor. The outcome is read from the boxes shown and from the Msg
    // table.
    void messageRuleChecksItsFields()
    {
        QFETCH(QString, phone);
        QFETCH(QString, content);
        QFETCH(int, answer);
        QFETCH(QStringList, boxes);
        QFETCH(QString, stored);
        if (!designer) {
            QVERIFY(clientroad::OpenFolderNode(frame, 1, 2));
            designer = clientroad::OpenWindowDesigner(frame, *prompt, 2);
        }
        QVERIFY(designer);
        CDlgView *canvas = designer->View();
        auto *grid = named<CGridCtrl>(canvas->ControlList, QStringLiteral("Grid0"));
        QVERIFY(grid);
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, canvas->CanvasRect(grid).center());
        QStringList offered;
        bool ruleDialog = false;
        // Leaves only this row's boxes to be compared with the expected ones.
        prompt->boxes.clear();
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *sheet = qobject_cast<CGridPropertySet *>(object);
            if (!sheet)
                return 0;
            CGridBaseSet *base = sheet->BasePage();
            base->findChild<QLineEdit *>(QLatin1String(CGridBaseSet::kTableEdit))->clear();
            base->findChild<QPlainTextEdit *>(QLatin1String(CGridBaseSet::kSqlEdit))
                ->setPlainText(QStringLiteral("select * from Customers order by ID"));
            base->findChild<QPushButton *>(QStringLiteral("1002"))->click();
            // The sheet is left unconfirmed, yet the rule is expected in the table, so storing it
            // must not depend on accepting the sheet.
            return int(QDialog::Rejected);
        });
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *rules = qobject_cast<CMsgTrigger *>(object);
            if (rules)
                rules->OnAdd();
            return int(QDialog::Rejected);
        });
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CMsgSet *>(object);
            if (!dialog)
                return 0;
            ruleDialog = true;
            auto *fields = dialog->findChild<QComboBox *>(QStringLiteral("1003"));
            for (int i = 0; i < fields->count(); ++i)
                offered << fields->itemText(i);
            dialog->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
            // A listed field is chosen by its index. Only 手机 takes the other branch and is typed
            // in, as a user could do.
            if (const int listed = fields->findText(phone); listed >= 0)
                fields->setCurrentIndex(listed);
            else
                fields->setEditText(phone);
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("1011"))->setPlainText(content);
            // The warning would open inside OnOK(), so its answer has to be waiting already.
            prompt->answers.enqueue(answer);
            dialog->OnOK();
            return dialog->result();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();
        // A row without a warning leaves its answer in the queue, and the next row's box would
        // take it. Unused handlers are dropped for the same reason.
        prompt->dialogs.clear();
        prompt->answers.clear();
        QVERIFY(ruleDialog);
        QCOMPARE(prompt->texts(), boxes);
        CADORecordset rules(&frame->DataGateway().DataService().Connection());
        QVERIFY(rules.OpenQuery(QStringLiteral("select PhoneField,Content from Msg where CtrlName='Grid0'")));
        QStringList found;
        for (; !rules.IsEOF(); rules.MoveNext())
            found << rules.GetFieldTextAt(0, 0, 0) + u'|' + rules.GetFieldTextAt(1, 0, 0);
        // Emptied before the comparisons below, because a failing one leaves the function and the
        // rule would be counted in the next data row.
        QVERIFY(frame->DataGateway().DataService().Connection().Execute(QStringLiteral("delete from Msg")));
        // An empty expectation stands for no rule at all, not for a list with one empty text.
        QCOMPARE(found, stored.isEmpty() ? QStringList() : QStringList{stored});
        // The integer column ID is not offered as a phone field, although the message text may
        // refer to it.
        QCOMPARE(offered, QStringList({QStringLiteral("姓名"), QStringLiteral("电话"), QStringLiteral("电话2")}));
    }

    void cleanupTestCase()
    {
        // Either pointer can be null here, when the set-up stopped early or the designer is
        // already gone.
        if (designer)
            designer->close();
        if (frame)
            frame->close();
    }
};

// The QApplication is created before the test object, so the CClientApp member is constructed with
// Qt already in place.
QTEST_MAIN(TestGridPropertyRoad)
#include "tst_gridpropertyroad.moc"
