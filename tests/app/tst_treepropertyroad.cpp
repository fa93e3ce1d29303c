// The tree and icon-view property dialogs on the client's own road: the program starts as the
// administrator, "窗口设计" opens the designer on a node, a tree is placed from the palette,
// 属性设置 lists the columns of its data source and the data-collection windows below the node,
// the fields chosen are confirmed and 保存当前设置 stores them in the node's model row. An icon
// view placed the same way shows its dialog (the documentation's picture).
#include "controls/CIconView.h"
#include "controls/CTreeCtrlCh.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CDlgFile1.h"
#include "designer/CDlgFrame.h"
#include "designer/CDlgView.h"
#include "designer/CIconGridProperty.h"
#include "designer/CTreeProperty.h"
#include "panel/CMyLog.h"
#include "foundation/ControlKinds.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Used to prepare the program folder, to seed it and, after the save, to read the model row back.
const QString kRoadDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Returns the first live control of the kind, skipping entries whose control is null, or null when
// there is none. It can't tell two controls of one kind apart; the seeded windows hold no tree or
// icon view of their own, so the match is the one just placed.
QWidget *controlOfKind(const CDlgView *canvas, int kind)
{
    for (const CtrlEntry &entry : canvas->ControlList)
        if (entry.control && GetControlKind(entry.control) == kind)
            return entry.control;
    return nullptr;
}

// Picks an entry by its exact text. A failed check returns from this helper only: the failure is
// recorded, but the calling dialog handler carries on to its next line.
void choose(QWidget &dialog, const char *id, const QString &text)
{
    auto *combo = dialog.findChild<QComboBox *>(QString::fromLatin1(id));
    QVERIFY2(combo, id);
    // A missing text gives index -1, which clears the selection, so the comparison below reports
    // it instead of leaving the former choice in place.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
    QVERIFY2(combo->currentText() == text, id);
}

} // namespace

// Both tests share one running client and one seeded database. Each opens the designer on its own
// node and closes it again, because the helpers find the designer through ShownDesigner() and not
// through a kept pointer.
class TestTreePropertyRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // 窗口设计 on the node's button: the designer shown on the node's window.
    CDlgView *openDesigner(int node)
    {
        // Null when no designer came up; callers check this before place(), which uses the shown
        // designer without a test.
        CDlgFrame *designer = clientroad::OpenWindowDesigner(frame, *prompt, node);
        return designer ? designer->View() : nullptr;
    }

    // The palette command, then a click at the point of the designed window, then the placed
    // control picked with a click.
    QWidget *place(CDlgView *canvas, int command, int kind, const QPoint &at)
    {
        CDlgFrame *designer = clientroad::ShownDesigner();
        designer->CommandAction(command)->trigger();
        // The point given is relative to the designed window, while the click goes to the overlay,
        // so the window's corner on the canvas is added: QPoint(20, 20) lands 20 px right of and
        // below that corner.
        const QPoint client = canvas->CanvasRect(canvas->DesignedWindow()).topLeft();
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, client + at);
        QWidget *control = controlOfKind(canvas, kind);
        // The second click falls 8 px inside the control's corner, wherever the canvas put it.
        // Without a placed control there is nothing to pick, and the caller's cast of null fails
        // its check.
        if (control)
            QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {},
                              canvas->CanvasRect(control).topLeft() + QPoint(8, 8));
        return control;
    }

    void closeDesigner()
    {
        if (CDlgFrame *designer = clientroad::ShownDesigner())
            designer->close();
        // Carries out pending deleteLater() calls now instead of at a later turn of the event
        // loop. Pointers to the canvas or its controls must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kRoadDb));
        auto tree = design::Window(QStringLiteral("部门树"), 500, 400);
        auto icons = design::Window(QStringLiteral("车辆"), 500, 400);
        // This label is the entry that iconViewDialogOnTheCanvas later chooses as recordCountCtrl,
        // so its name must stay the same in both places.
        icons->Children.push_back(design::Label(QStringLiteral("记录数"), QRect(300, 10, 80, 20)));
        // Dept and Car must exist with these columns, since the dialogs offer them for choice.
        // Node 3 lies below node 2 and is what the tree dialog offers as 部门录入-3; it needs a model
        // row but no design.
        const QString seeded = clientroad::SeedDatabase(kRoadDb, {
            .statements = {
                "create table Dept(ID integer, PID integer, NAME varchar(20))",
                "insert into Dept values(1,0,'总部')",
                "create table Car(ID integer, PLATE varchar(10), STATE integer)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'组织',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'部门树',2,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,2,'部门录入',3,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,1,'车辆',2,1)",
            },
            .granted = {1, 2, 3, 4},
            .designs = {{2, std::move(tree)}, {4, std::move(icons)}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        QVERIFY(clientroad::OpenFolderNode(frame, 1, 2));
        // The designer is opened from the node's button, so the tests wait until that button is
        // really visible.
        QTRY_VERIFY_WITH_TIMEOUT(clientroad::NavigationView(frame)->FindNodeButton(2)->isVisible(), 30000);
    }

    // A tree from the palette, its fields chosen in 属性设置 and saved: the model row holds them.
    void treeFieldsReachTheModelRow()
    {
        CDlgView *canvas = openDesigner(2);
        QVERIFY(canvas);
        auto *tree = qobject_cast<CTreeCtrlCh *>(place(canvas, 32895, CK_TREE, QPoint(20, 20)));
        QVERIFY(tree);
        // Confirms that the second click in place() selected the new tree before the property
        // command is triggered.
        QCOMPARE(canvas->SelectedControl.data(), static_cast<QWidget *>(tree));
        QStringList windows;
        // Queued before the command, because the dialog runs inside trigger(). The handler returns
        // an int, so QVERIFY can't be used in it; what it sees goes into a captured variable and
        // is checked afterwards. A dialog of another class is rejected, which leaves the list
        // empty and fails the comparison.
        prompt->dialogs.enqueue([&windows](QObject *object) {
            auto *d = qobject_cast<CTreeProperty *>(object);
            if (!d)
                return int(QDialog::Rejected);
            auto *sql = d->findChild<QPlainTextEdit *>(QStringLiteral("sql"));
            sql->setPlainText(QStringLiteral("select * from Dept WhereFilter()"));
            // setPlainText() moves no focus, so the event a user causes by leaving the field is
            // sent by hand before the column lists are used.
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(sql, &out);
            auto *add = d->findChild<QComboBox *>(QStringLiteral("addDialog"));
            for (int i = 0; i < add->count(); ++i)
                windows << add->itemText(i);
            d->findChild<QLineEdit *>(QStringLiteral("table"))->setText(QStringLiteral("Dept"));
            d->findChild<QLineEdit *>(QStringLiteral("rootName"))->setText(QStringLiteral("全部部门"));
            choose(*d, "idField", QStringLiteral("ID"));
            choose(*d, "parentIdField", QStringLiteral("PID"));
            choose(*d, "nodeNameField", QStringLiteral("NAME"));
            choose(*d, "key1", QStringLiteral("ID"));
            choose(*d, "addDialog", QStringLiteral("部门录入-3"));
            d->findChild<QPushButton *>(QStringLiteral("1"))->click();
            // Passes on the dialog's own result after the click, so a confirmation the dialog
            // refuses is not reported as accepted.
            return d->result();
        });
        clientroad::ShownDesigner()->CommandAction(32820)->trigger();
        // The list starts with a blank entry, followed by the one window below node 2 as its name
        // and ID. Node 4, which lies beside node 2, must not appear.
        QCOMPARE(windows, (QStringList{"", "部门录入-3"}));
        QCOMPARE(canvas->Modified, 1);
        clientroad::ShownDesigner()->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        // Copied now, because closing the designer may destroy the tree it belongs to.
        const QString treeName = tree->Name;
        closeDesigner();

        CDbConnection db;
        QVERIFY(db.Open(kRoadDb));
        // Reads the row back through a connection of its own, so the checks see what was stored
        // and not what the designer still held in memory.
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=2")));
        // Owns the whole loaded tree; root and saved point into it and are valid only while it
        // lives.
        std::unique_ptr<CObject> stored = rs.GetFieldObject(QStringLiteral("ShowObject"));
        auto *root = dynamic_cast<CDlgFile1 *>(stored.get());
        QVERIFY(root);
        const CDlgFile1 *saved = nullptr;
        for (const auto &child : root->Children)
            if (child->Kind == CK_TREE)
                saved = child.get();
        QVERIFY(saved);
        QCOMPARE(saved->Str1, treeName);
        // The strings are stored by position: Str2 is the query, Str3 the table, Str4 the root's
        // text, Str5 to Str7 the ID, parent and name columns, Str8 the key and Str9 the window for
        // adding. Moving one in the dialog's saving code would make existing rows read wrongly.
        QCOMPARE((QStringList{saved->Str2, saved->Str3, saved->Str4, saved->Str5, saved->Str6,
                              saved->Str7, saved->Str8, saved->Str9}),
                 (QStringList{"select * from Dept WhereFilter()", "Dept", "全部部门", "ID", "PID",
                              "NAME", "ID", "部门录入-3"}));
        QCOMPARE(saved->Int5, 3);
        QCOMPARE(saved->Int6, 3);
    }

    // An icon view from the palette: its dialog lists the window's label for the paging figures
    // and the program's background pictures (the documentation's picture is taken here).
    void iconViewDialogOnTheCanvas()
    {
        CDlgView *canvas = openDesigner(4);
        QVERIFY(canvas);
        auto *icons = qobject_cast<CIconView *>(place(canvas, 32920, CK_ICONVIEW, QPoint(20, 40)));
        QVERIFY(icons);
        // Stays false when another dialog appears, the window is not exposed or the picture can't
        // be saved; each of these fails the test after the command returns.
        bool pictured = false;
        prompt->dialogs.enqueue([&pictured](QObject *object) {
            auto *d = qobject_cast<CIconGridProperty *>(object);
            if (!d)
                return int(QDialog::Rejected);
            auto *sql = d->findChild<QPlainTextEdit *>(QStringLiteral("sql"));
            sql->setPlainText(QStringLiteral("select ID,PLATE,STATE from Car"));
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(sql, &out);
            d->findChild<QLineEdit *>(QStringLiteral("titleField"))->setText(QStringLiteral("PLATE"));
            d->findChild<QLineEdit *>(QStringLiteral("table"))->setText(QStringLiteral("Car"));
            choose(*d, "key1", QStringLiteral("ID"));
            choose(*d, "recordCountCtrl", QStringLiteral("记录数"));
            choose(*d, "backPicture", QStringLiteral("background.jpg"));
            // The handler has to show the dialog itself to have a window to photograph, and waits
            // for its exposure before taking the picture.
            d->show();
            pictured = QTest::qWaitForWindowExposed(d)
                && clientroad::SaveScreenshot(d, QStringLiteral("designer-icon-view-properties.png"), 100);
            d->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return d->result();
        });
        clientroad::ShownDesigner()->CommandAction(32820)->trigger();
        QVERIFY(pictured);
        // This test doesn't save, so the choices are checked on the live control and not in the
        // model row.
        QCOMPARE(icons->Sql, QStringLiteral("select ID,PLATE,STATE from Car"));
        QCOMPARE(icons->KeyFields, QStringLiteral("ID"));
        QCOMPARE(icons->RecordCountCtrl, QStringLiteral("记录数"));
        QCOMPARE(icons->BackPicture, QStringLiteral("background.jpg"));
        QCOMPARE(canvas->Modified, 1);
        // The change is dropped on purpose: no answer is queued for a question about unsaved
        // changes, so the mark is cleared before the designer closes.
        canvas->Modified = 0;
        closeDesigner();
    }

    void cleanupTestCase()
    {
        // Qt Test calls this even when initTestCase failed, and then the frame may still be null.
        if (frame)
            frame->close();
    }
};

QTEST_MAIN(TestTreePropertyRoad)
#include "tst_treepropertyroad.moc"
