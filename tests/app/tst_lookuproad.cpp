// The client's road to the assisted-input lookup: the program starts on a seeded "Access" system
// database, the administrator logs in, a node of the module tree opens a data window, and Enter
// after typing into an edit opens the lookup below it; a searched and chosen row fills the
// window's name and department.
#include "app/ClientParts.h"
#include "controls/CEditCh.h"
#include "controls/CEditListCtrl.h"
#include "controls/CWordShift.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QPushButton>
#include <QTest>

namespace {

// The file named here is the one handed to PrepareProgramFolder, and the same string is used for
// seeding, so the client starts on the database that the test filled.
const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Only CODE carries a query; NAME and DEPT are plain edits, so text in them after the test can
// only come from the chosen lookup row.
std::unique_ptr<CDlgFile1> staffWindow()
{
    auto root = design::Window(QStringLiteral("Staff"), 500, 200, 2);
    root->Str2 = QStringLiteral("人员");
    auto code = design::Control(3, QStringLiteral("CODE"), QRect(10, 10, 120, 22));
    // ?CODE stands for the text searched for: "1" gives like '%1%', which matches S01, S12 and T01
    // but not S02. The order by fixes the row positions that the test clicks and compares.
    code->Str6 = QStringLiteral("select CODE,NAME,DEPT from Staff where CODE like '%?CODE%' order by CODE");
    code->Str7 = QStringLiteral("CODE;NAME;DEPT");
    code->Str8 = QStringLiteral("NAME=NAME;DEPT=DEPT");
    root->Children.push_back(std::move(code));
    root->Children.push_back(design::Control(3, QStringLiteral("NAME"), QRect(140, 10, 120, 22)));
    root->Children.push_back(design::Control(3, QStringLiteral("DEPT"), QRect(270, 10, 120, 22)));
    return root;
}

} // namespace

class TestLookupRoad : public QObject {
    Q_OBJECT
    TempHome home;
    // Members are destroyed in reverse order, so the prompt and the application go before the
    // temporary home folder declared above them.
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        // Node 2 lies under folder 1, is granted along with it and gets the staff design. An empty
        // result means that the seeding succeeded; otherwise it holds the failure text. The client
        // must start only after this.
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "create table Staff(CODE varchar(10), NAME varchar(20), DEPT varchar(20))",
                "insert into Staff values('S01','张三','销售部'),('S02','李四','财务部'),"
                "('S12','王五','O''Brien 工作室'),('T01','赵六','仓库')",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'人事',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'人员',2,0)",
            },
            .granted = {1, 2},
            .designs = {{2, staffWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    void enterOpensTheLookupAndTheChosenRowFillsTheWindow()
    {
        CLumoView *view = clientroad::OpenFolderNode(frame, 1, 2);
        QVERIFY(view);

        // The dialog handler fills these by reference. Their starting values fail the checks below
        // if it leaves early.
        bool shown = false;
        bool lookupShown = false;
        int found = 0;
        QStringList codes;
        QString name;
        QString dept;
        // Queued before the click on the node, because the handler runs while that click is being
        // processed.
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return 0;
            window->show();
            shown = QTest::qWaitForWindowExposed(window);
            CEditCh *edit = nullptr;
            for (const CtrlEntry &entry : window->Panel().AllControls)
                if (entry.name == u"CODE")
                    edit = qobject_cast<CEditCh *>(entry.control.data());
            if (!edit)
                return 0;
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window))
                return 0;
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("S"));
            QTest::keyClick(edit, Qt::Key_Return);
            // The window answers Enter on its next turn.
            CWordShift *lookup = nullptr;
            // Each poll reads LookupWindow again, since the window appears only after Enter has
            // been handled.
            lookupShown = QTest::qWaitFor([&] {
                lookup = qobject_cast<CWordShift *>(window->Panel().LookupWindow.data());
                return lookup && lookup->isVisible();
            }, 30000);
            if (!lookup)
                return 0;
            // Narrow the search to "1" and query it with Enter.
            lookup->SearchBox()->setText(QStringLiteral("1"));
            QTest::keyClick(lookup->SearchBox(), Qt::Key_Return);
            // Read without waiting: the search has to be finished when the key click returns.
            found = lookup->RecordCount();
            for (int r = 0; r < lookup->List()->rowCount(); ++r)
                codes << lookup->List()->item(r, 0)->text();
            // Click the third row and press 确定.
            QWidget *cells = lookup->List()->viewport();
            // Row index 2 is T01, whose name 赵六 and department 仓库 are expected below. The click
            // goes to the viewport because visualItemRect uses its coordinates.
            QTest::mouseClick(cells, Qt::LeftButton, {},
                              lookup->List()->visualItemRect(lookup->List()->item(2, 0)).center());
            for (QPushButton *button : lookup->findChildren<QPushButton *>())
                if (button->text() == u"确定")
                    QTest::mouseClick(button, Qt::LeftButton);
            name = window->Panel().GetControlValue(QStringLiteral("NAME"));
            dept = window->Panel().GetControlValue(QStringLiteral("DEPT"));
            // Rejected is 0, the same value as the early returns, so only the captured variables
            // tell a full run from a broken one.
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(2), Qt::LeftButton);
        // The checks follow the order of the steps, so the first to fail points to the earliest
        // step that broke.
        QVERIFY(shown);
        QVERIFY(lookupShown);
        QCOMPARE(found, 3);
        QCOMPARE(codes, (QStringList{"S01", "S12", "T01"}));
        QCOMPARE(name, QStringLiteral("赵六"));
        QCOMPARE(dept, QStringLiteral("仓库"));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // Qt Test runs slots in declaration order, so this one stays last: it closes the frame that
    // the lookup test needs. The yes is queued before close() so that it is ready if closing asks.
    void exits()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        QVERIFY(!app.MainFrame());
    }
};

// The macro creates the QApplication before the test object, so the CClientApp member is built
// with an application already in place.
QTEST_MAIN(TestLookupRoad)
#include "tst_lookuproad.moc"
