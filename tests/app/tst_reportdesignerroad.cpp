// The report designer on the client's own road: the program starts and logs in as the
// administrator, "报表设计" from a report node's menu opens the designer on the node under its
// data window, a cell is inserted with the mouse, the master grid is chosen, the detail band is
// given its grid and the grid's fields are imported; the save makes the node a report node, and
// opening the designer again shows the saved template.
#include "app/ClientParts.h"
#include "data/CDbConnection.h"
#include "foundation/Session.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "report/CBandPropertyDlg.h"
#include "report/CCellInput.h"
#include "data/DesignSaveRoad.h"
#include "report/CReportFrm.h"
#include "report/CReportPropertyDlg.h"
#include "report/CReportView.h"
#include "report/core/CReportPage.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/report/designer/DesignerFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

namespace {

// The same string goes to PrepareProgramFolder and SeedDatabase, and its data source is the
// sys.dvi named there, so the file name has to change in both places together.
const QString kReportDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Returns the first visible designer among the top-level widgets, or null. Hidden frames are
// skipped, so a closed one still awaiting deletion does not count. With two designers showing,
// either could come back.
CReportFrm *openDesigner()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *frame = qobject_cast<CReportFrm *>(widget); frame && frame->isVisible())
            return frame;
    return nullptr;
}

// The pixel of the view's viewport that shows a point in hundredths of a millimetre.
QPoint pixelOf(CReportView *view, const QPoint &logical)
{
    // Logical y runs negative down the page, so it is negated before scaling. Adding 0.5 before
    // the cast rounds to the nearest pixel for positive values. At 0.04 pixels per unit and
    // unscrolled bars, (5000, -2500) becomes pixel (200, 100).
    const double ppu = view->PixelsPerUnit();
    return QPoint(int(logical.x() * ppu + 0.5) - view->horizontalScrollBar()->value(),
                  int(-logical.y() * ppu + 0.5) - view->verticalScrollBar()->value());
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one program and database.
// The second test needs the report the first one saved, so it cannot run alone or come earlier.
class TestReportDesignerRoad : public QObject {
    Q_OBJECT
    TempHome home;
    // Declared after the temporary folder, so it is destroyed before that folder. QTEST_MAIN
    // creates the QApplication before this object, so one exists when the member is built.
    CClientApp app;
    // Stays null if initTestCase stops before the program starts, which is why cleanupTestCase
    // tests it.
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    CLumoView *navigation() const
    {
        return clientroad::NavigationView(frame);
    }

    // Call it with no other designer showing, since openDesigner may pick that one instead.
    CReportFrm *designReport(CStaticBtn *node)
    {
        // The choice must be queued before the click, because the designer is looked up as soon as
        // the click returns.
        prompt->menuChoices.enqueue(QStringLiteral("报表设计"));
        QTest::mouseClick(node, Qt::RightButton);
        return openDesigner();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kReportDb));
        // The three model rows form a chain, 1 over 2 over 3. Only node 2 gets a window design;
        // node 3 starts as type 0 with no template, so the first test designs it from nothing. An
        // empty return means the seeding worked.
        const QString seeded = clientroad::SeedDatabase(kReportDb, {
            .statements = {
                "create table Orders(ID int, Name varchar(20), Made datetime, Amount float)",
                "insert into Orders values(1,'螺丝','2024-01-02 03:04:05',2.5)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'销售',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'订单',2,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,2,'订单报表',0,0)",
            },
            .granted = {1, 2, 3},
            .designs = {{2, reportfixture::OrderWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        QCOMPARE(g_nMayDesign, 1);
    }

    void reportDesignedFromTheModuleTree()
    {
        CLumoView *view = navigation();
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->NodeButtons.size(), 4, 30000);
        // Node 3 sits under 2 and 2 under 1, so the clicks go from the top down until node 3's
        // button shows.
        QTest::mouseClick(view->FindNodeButton(1), Qt::LeftButton);
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton); // its window is cancelled
        CStaticBtn *node = view->FindNodeButton(3);
        QVERIFY(node && node->isVisible());

        CReportFrm *designer = designReport(node);
        QVERIFY(designer);
        QCOMPARE(designer->windowTitle(), QStringLiteral("报表设计"));
        QVERIFY(designer->isMaximized());
        CReportView *canvas = designer->View();
        QCOMPARE(canvas->NodeId, 3);
        QCOMPARE(canvas->ParentNodeId, 2);
        QCOMPARE(canvas->DesignPage->Bands.size(), size_t(4));
        // The click position depends on the canvas's scale and scroll bars, so the window has to
        // be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(designer));

        // 插入单元格, then a click in the report header inserts a cell there.
        designer->Command(ID_INSERT_CELL)->trigger();
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, pixelOf(canvas, QPoint(5000, -2500)));
        CReportBand &header = *canvas->DesignPage->Bands[0];
        QCOMPARE(header.Cells.size(), size_t(1));
        // The left edge is expected 2000 below the clicked x of 5000. The tolerance of 50, half a
        // millimetre, covers rounding to whole pixels.
        QVERIFY(std::abs(header.Cells[0]->Rect.left - 3000) < 50);
        QCOMPARE(canvas->CurCell, header.Cells[0].get());
        header.Cells[0]->Name = QStringLiteral("订单报表");
        // Left, top, right, bottom with y negative downwards: 5000 wide and 1000 high.
        header.Cells[0]->Rect = {6000, -300, 11000, -1300};

        // The master grid, the detail band's grid and its fields, each through its dialog.
        prompt->dialogs.enqueue([](QObject *object) {
            // The cast is unchecked, so handlers must be queued in the order the dialogs open,
            // each before its command is triggered.
            auto *dialog = static_cast<CReportPropertyDlg *>(object);
            // findText gives -1 for a missing name, which clears the selection; the MasterCtrl
            // check below then fails.
            dialog->MasterList()->setCurrentIndex(dialog->MasterList()->findText(QStringLiteral("G1")));
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return dialog->result();
        });
        designer->Command(ID_REPORT_PROPERTIES)->trigger();
        QCOMPARE(canvas->DesignPage->MasterCtrl, QStringLiteral("G1"));
        prompt->dialogs.enqueue([](QObject *object) {
            auto *dialog = static_cast<CBandPropertyDlg *>(object);
            // This 3 is a band code, not an index: the result is read from Bands[2].
            dialog->SelectCode(3);
            dialog->RowList()->setCurrentIndex(dialog->RowList()->findText(QStringLiteral("G1")));
            dialog->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return dialog->result();
        });
        designer->Command(ID_BAND_PROPERTIES)->trigger();
        QCOMPARE(canvas->DesignPage->Bands[2]->RowCtrl, QStringLiteral("G1"));
        prompt->dialogs.enqueue([](QObject *object) {
            auto *dialog = static_cast<CCellInput *>(object);
            dialog->ChooseSourceBand(2);
            dialog->ChooseSource(0);
            for (int i = 0; i < dialog->Fields()->count(); ++i)
                dialog->Fields()->item(i)->setCheckState(Qt::Checked);
            dialog->ImportTypes()->setCurrentIndex(1);
            dialog->TargetBands()->setCurrentIndex(2);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return dialog->result();
        });
        designer->Command(ID_IMPORT_CELLS)->trigger();
        // One cell for each checked field. Orders has four columns, and the last, AMOUNT, is
        // looked for at index 3 after reopening.
        QCOMPARE(canvas->DesignPage->Bands[2]->Cells.size(), size_t(4));

        const QString picture = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
        if (!picture.isEmpty()) {
            // Taken out of the maximized state so that the picture has a set size; no later step
            // depends on the window's size.
            designer->showNormal();
            designer->resize(1280, 640);
            canvas->UpdateCellBar(canvas->CurCell);
            canvas->Redraw();
            QTest::qWait(100);
            QVERIFY(designer->grab().save(picture + QStringLiteral("/report-designer.png")));
        }

        designer->Command(ID_SAVE_REPORT)->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(canvas->IsModified, 0);
        // The seed stored type 0, so this shows that the save also updated the button already in
        // the tree.
        QCOMPARE(node->NodeType, 4);
        QVERIFY(!node->ClosedIcon.isNull());
        QVERIFY(designer->close());
        // No event loop runs between these steps, so deletions posted by the close are carried out
        // here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!openDesigner());

        CReportFrm *again = designReport(node);
        QVERIFY(again);
        // The reference points into the reopened designer, so it is read before that designer
        // closes.
        const CReportPage &page = *again->View()->DesignPage;
        QCOMPARE(page.MasterCtrl, QStringLiteral("G1"));
        QCOMPARE(page.Bands[0]->Cells[0]->Name, QStringLiteral("订单报表"));
        QCOMPARE(page.Bands[2]->Cells[3]->Field, QStringLiteral("AMOUNT"));
        QVERIFY(again->close());
    }

    // Two designers open the same report and the second one saves first: the other is asked
    // instead of storing over it in silence; 否 opens the stored report again, and his next save
    // stores over that one.
    void secondReportDesignerIsToldOfTheFirstSave()
    {
        CStaticBtn *node = navigation()->FindNodeButton(3);
        QVERIFY(node && node->isVisible());
        CReportFrm *first = designReport(node);
        QVERIFY(first);
        // Built directly instead of through the menu, so the test owns it and openDesigner had
        // only the first to find.
        auto second = std::make_unique<CReportFrm>();
        second->show();
        // The parent node comes first, then the report node.
        second->View()->LoadReportDesign(2, 3);
        QCOMPARE(second->View()->DesignPage->Bands[0]->Cells[0]->Name, QStringLiteral("订单报表"));

        second->View()->DesignPage->Bands[0]->Cells[0]->Name = QStringLiteral("订单月报");
        // The name was written straight into the cell, so the modified flag is raised by hand.
        second->View()->IsModified = 1;
        second->Command(ID_SAVE_REPORT)->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));

        first->View()->DesignPage->Bands[0]->Cells[0]->Name = QStringLiteral("订单周报");
        first->View()->IsModified = 1;
        // Queued ahead of the save, which asks its question while the trigger is still running.
        prompt->answers.enqueue(platform::IDNO);
        first->Command(ID_SAVE_REPORT)->trigger();
        QCOMPARE(prompt->texts().last(), DesignChangedQuestion());
        QCOMPARE(first->View()->IsModified, 0);
        // The reload replaced his 订单周报 with the stored 订单月报, so the name is set again before the
        // next save. That save has no answer queued and must succeed without the question.
        QCOMPARE(first->View()->DesignPage->Bands[0]->Cells[0]->Name, QStringLiteral("订单月报"));
        first->View()->DesignPage->Bands[0]->Cells[0]->Name = QStringLiteral("订单周报");
        first->View()->IsModified = 1;
        first->Command(ID_SAVE_REPORT)->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        QVERIFY(first->close());
        // The second designer still holds the older 订单月报; it is dropped unsaved, so the last check
        // must find 订单周报.
        second->View()->IsModified = 0;
        second.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        CReportFrm *again = designReport(node);
        QVERIFY(again);
        QCOMPARE(again->View()->DesignPage->Bands[0]->Cells[0]->Name, QStringLiteral("订单周报"));
        QVERIFY(again->close());
    }

    void cleanupTestCase()
    {
        if (frame)
            frame->close();
    }
};

QTEST_MAIN(TestReportDesignerRoad)
#include "tst_reportdesignerroad.moc"
