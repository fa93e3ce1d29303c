// The record-count tool on the client's own road: the administrator opens the designer from a
// node button's "窗口设计", arms "导入表格记录数控件组合" and presses in the window; the dialog proposes
// the names from the grid's digits, OK places the record-count row on the canvas bound to the
// grid, and 保存当前设置 stores it: the node's stored design and its pop-up carry the new controls,
// and over a table of 100,000 rows the count shows whole ("100000", its label as wide as the
// number, the rest of the row moved along), not cut to what its designed 30 pixels hold.
#include "app/ClientParts.h"
#include "controls/CStaticCh.h"
#include "data/CDlgFile1.h"
#include "designer/CDlgFrame.h"
#include "designer/CDlgView.h"
#include "designer/records/NodeDesignReader.h"
#include "foundation/ControlKinds.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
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
#include <QPushButton>
#include <QTest>

namespace {

// Used for preparing the folder as well as for seeding, so both work on the database the program
// opens.
const QString kToolsDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Lists the direct children in their stored order and does not go down into groups or tabs. The
// test compares that order as well as the names.
QStringList namesOf(const std::vector<std::unique_ptr<CDlgFile1>> &children)
{
    QStringList names;
    for (const auto &child : children)
        names << child->Str1;
    return names;
}

} // namespace

// One test follows the record-count row through its whole life, from the dialog to the canvas, the
// stored design and the pop-up over real rows. Set-up seeds the table and the grid's window before
// the program starts, since the pop-up counts what is in the database. Dialog answers are queued
// in prompt ahead of the click that opens the dialog.
class TestDesignerToolsRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kToolsDb));
        auto root = design::Window(QStringLiteral("订单列表"), 600, 450);
        root->Int7 = 1;
        // The 5 in the name is what the dialog appends to the names it proposes, so renaming the
        // grid changes the expected names throughout the test.
        auto grid = design::Grid(QStringLiteral("Grid5"), 0, QRect(10, 10, 400, 200));
        grid->Str2 = QStringLiteral("select * from Nums");
        grid->Str3 = QStringLiteral("Nums");
        grid->Str4 = QStringLiteral("ID");
        // Int5 is the number of rows on a page: 100000 rows at 20 a page make the 5000 pages
        // compared at the end.
        grid->Int5 = 20;
        root->Children.push_back(std::move(grid));
        // The two literals of the recursive insert have no comma between them and form one
        // statement. It counts from 1 and stops once i reaches 100000, and it needs the table
        // created just before it.
        const QString seeded = clientroad::SeedDatabase(kToolsDb, {
            .statements = {
                "create table Nums(ID int primary key, Name varchar(20))",
                "with recursive n(i) as (select 1 union all select i+1 from n where i<100000) "
                "insert into Nums select i, 'n' || i from n",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'销售',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'订单列表',2,1)",
            },
            .granted = {1, 2},
            .designs = {{2, std::move(root)}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void recordCountRowPlacedAndStored()
    {
        // Opens folder node 1, so that the button of node 2 can be clicked in this view at the
        // end.
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 1);
        QVERIFY(view);
        CDlgFrame *designer = clientroad::OpenWindowDesigner(frame, *prompt, 2);
        QVERIFY(designer);
        CDlgView *canvas = designer->View();
        QVERIFY(canvas->DesignedWindow());
        QVERIFY(QTest::qWaitForWindowExposed(designer));

        QStringList proposed;
        // Runs inside the press on the canvas. The grid is chosen before the edits are read,
        // because the proposed names follow from it. The result comes from the dialog after its
        // button was clicked, so the designer sees what the button really did.
        prompt->dialogs.enqueue([&proposed](QObject *object) {
            auto *dialog = qobject_cast<QDialog *>(object);
            dialog->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
            for (const char *id : {"1010", "1011", "1012"})
                proposed << dialog->findChild<QLineEdit *>(QString::fromLatin1(id))->text();
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return dialog->result();
        });
        const QPoint client = canvas->CanvasRect(canvas->DesignedWindow()).topLeft();
        designer->CommandAction(32873)->trigger();
        // The grid covers y 10 to 209, so a press at (20, 260) falls on the bare window below it.
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, client + QPoint(20, 260));
        QCOMPARE(proposed, (QStringList{"总记录数5", "总页数5", "当前页5"}));

        // The list takes in labels alone. 当前页5 is missing from it because it is not a CStaticCh,
        // though it appears among the stored names below. The two number labels have empty
        // captions until the window runs.
        QStringList onCanvas;
        for (const CtrlEntry &entry : canvas->ControlList)
            if (auto *label = qobject_cast<CStaticCh *>(entry.control.data()))
                onCanvas << entry.name + u':' + label->m_strCaption;
        QCOMPARE(onCanvas, (QStringList{"Static0:共有记录数:", "总记录数5:", "Static1:分为",
                                        "总页数5:", "Static2:页,当前为第", "Static3:页"}));
        for (const CtrlEntry &entry : canvas->ControlList)
            if (entry.control != canvas->DesignedWindow())
                QVERIFY(entry.control->isVisible());

        designer->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        designer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Read from the database after the designer is gone, so the result cannot come from the
        // canvas. The grid is still the first child and the row follows in reading order.
        const auto stored = ReadNodeRoot(2);
        QVERIFY(stored);
        QCOMPARE(namesOf(stored->Children),
                 (QStringList{"Grid5", "Static0", "总记录数5", "Static1", "总页数5", "Static2",
                              "当前页5", "Static3"}));
        const CDlgFile1 &grid = *stored->Children.front();
        // The binding is kept in the grid, which stores the names of the three controls. Without
        // it the row would be there but would have nothing to tell it which grid it counts.
        QCOMPARE((QStringList{grid.Str12, grid.Str13, grid.Str14}),
                 (QStringList{"总记录数5", "总页数5", "当前页5"}));

        QStringList shown;
        QString count, pages;
        bool whole = false, apart = false;
        // A QVERIFY cannot stand in this lambda, because on failure it returns without a value and
        // the lambda must return an int. The findings go into the variables above and are checked
        // after the click; an early return leaves them empty or false, which fails those checks.
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            for (const CtrlEntry &entry : window->Panel().AllControls)
                shown << entry.name;
            auto *counted = clientroad::PanelControl<CStaticCh>(window->Panel(), QStringLiteral("总记录数5"));
            auto *divided = clientroad::PanelControl<CStaticCh>(window->Panel(), QStringLiteral("Static1"));
            auto *paged = clientroad::PanelControl<CStaticCh>(window->Panel(), QStringLiteral("总页数5"));
            // The pointers are tested first, so the wait does not touch a missing label. The count
            // may arrive after the window opens, and qWaitFor keeps events running for up to 30
            // seconds until it does.
            if (!counted || !divided || !paged
                || !QTest::qWaitFor([&] { return counted->text() == QLatin1String("100000"); }, 30000))
                return int(QDialog::Rejected);
            count = counted->text();
            pages = paged->text();
            // Measures the text in the label's own font against the width left inside its frame,
            // so a label kept at its designed 30 pixels fails if the number is wider.
            whole = counted->contentsRect().width() >= counted->fontMetrics().horizontalAdvance(count);
            // right() is the last column inside the widget, so strictly less means that no column
            // is shared: a label at x 100 with width 30 ends at 129, and a neighbour at 130
            // passes.
            apart = counted->geometry().right() < divided->geometry().left()
                && divided->geometry().right() < paged->geometry().left();
            clientroad::SaveScreenshot(window, QStringLiteral("record-count-row.png"), 100);
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        QVERIFY(shown.contains(QStringLiteral("总记录数5")));
        QVERIFY(shown.contains(QStringLiteral("当前页5")));
        QCOMPARE(count, QStringLiteral("100000"));
        QCOMPARE(pages, QStringLiteral("5000"));
        QVERIFY(whole);
        QVERIFY(apart);
    }

    void cleanupTestCase()
    {
        // frame is still null when the set-up failed before the program started.
        if (frame)
            frame->close();
    }
};

QTEST_MAIN(TestDesignerToolsRoad)
#include "tst_designertoolsroad.moc"
