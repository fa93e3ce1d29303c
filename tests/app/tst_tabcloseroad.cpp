// The client's road through a button that closes its tab and has more to send: two modules open
// as tabs, both windows named "Dlg0" with an edit "Note". The second window's button closes its
// tab, which brings the first module's panel back into the same view at once, and then sets the
// note. The entries after the close must not reach the first module's window.
#include "controls/CEditCh.h"
#include "controls/CWBButton.h"
#include "panel/CSheetFormView.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/MessageType.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QTest>

namespace {

// The same string goes to PrepareProgramFolder and to SeedDatabase, so the folder made ready and
// the rows seeded must name one database.
const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Builds a new tree on each call, because each design takes ownership of its own root. Node 2 uses
// it as it is and closingWindow builds on it, so the names "Dlg0" and "Note" exist in both modules
// and an entry sent too late would find a target of the same name.
std::unique_ptr<CDlgFile1> noteWindow()
{
    auto root = design::Window(QStringLiteral("Dlg0"), 400, 200, 2);
    root->Children.push_back(design::Control(3, QStringLiteral("Note"), QRect(10, 10, 150, 22)));
    return root;
}

// The note window with a button that sends the close code, then a text for the note.
std::unique_ptr<CDlgFile1> closingWindow(int closeCode)
{
    auto root = noteWindow();
    auto button = design::Control(12, QStringLiteral("Quit"), QRect(10, 50, 90, 26));
    button->Str2 = QStringLiteral("关闭");
    button->Int8 = -1;
    // The order of the two entries is the point of the test: the close code goes to the window
    // first, the text to "Note" second. For node 3 that is MT_CLOSE, then MT_SET_TEXT with 乙的命令.
    button->Str8 = design::BehaviourList({
        {{{"ACCEPT", "Dlg0"}, {"SENDCON", "0"}, {"MESSAGETYPE", QString::number(closeCode)}}, {}},
        {{{"ACCEPT", "Note"}, {"SENDCON", "0"}, {"MESSAGETYPE", QString::number(MT_SET_TEXT)}},
         QStringLiteral("乙的命令")},
    });
    root->Children.push_back(std::move(button));
    return root;
}

} // namespace

class TestTabCloseRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    // Asks the tabbed client anew on each call, since the shown view changes as tabs open and
    // close. Gives null when the view is of another class; only the wait in initTestCase tests for
    // that, the later callers rely on it.
    CSheetFormView *sheet() const
    {
        return qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
    }
    // Searches the panel shown at this moment, so "Note" means the second module's edit before the
    // close and the first module's after it. Gives null when the name is missing or its first
    // match is of another class.
    template <class Control>
    Control *control(const char *name) const
    {
        for (const CtrlEntry &entry : sheet()->Panel().AllControls)
            if (entry.name == QLatin1String(name))
                return qobject_cast<Control *>(entry.control.data());
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        // Nodes 3, 4 and 5 carry the same window and differ only in the close code of its button.
        // The keys of the designs are the node IDs of the model rows.
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'业务',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'甲',2,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'乙关闭',2,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(4,1,'乙取消',2,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(5,1,'乙确定',2,0)",
            },
            .granted = {1, 2, 3, 4, 5},
            .designs = {{2, noteWindow()}, {3, closingWindow(MT_CLOSE)},
                        {4, closingWindow(MT_CANCEL)}, {5, closingWindow(MT_OK)}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
        frame->showNormal();
        frame->resize(800, 500);
        frame->OnCommand(2);
        // The view is tested before its panel is read, as it may not exist yet while the wait
        // polls.
        QTRY_VERIFY(sheet() && sheet()->Panel().ModelId == 2 && control<CEditCh>("Note"));
    }

    void closingTabSendsNoMoreToTheNextWindow_data()
    {
        QTest::addColumn<int>("node");
        QTest::newRow("close") << 3;
        QTest::newRow("cancel") << 4;
        QTest::newRow("ok") << 5;
    }
    void closingTabSendsNoMoreToTheNextWindow()
    {
        QFETCH(int, node);
        // Counted before the module opens, so each row compares with its own start and needs only
        // that the row before it closed its tab.
        const int tabs = frame->TabbedClient()->TabCount();
        frame->OnCommand(node);
        QTRY_COMPARE(frame->TabbedClient()->TabCount(), tabs + 1);
        QTRY_VERIFY(sheet()->Panel().ModelId == node && control<CWBButton>("Quit"));

        QTest::mouseClick(control<CWBButton>("Quit"), Qt::LeftButton);
        QTRY_COMPARE(frame->TabbedClient()->TabCount(), tabs);
        // Waits for the first module's panel before looking up "Note"; otherwise the lookup could
        // still search the window being closed.
        QTRY_COMPARE(sheet()->Panel().ModelId, 2);
        QTRY_VERIFY(control<CEditCh>("Note"));
        // Node 2's note was never given a text, so it must be empty; a stray second entry would
        // leave 乙的命令 here.
        QCOMPARE(control<CEditCh>("Note")->text(), QString());
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    void exits()
    {
        // The answer must be queued before close(), which asks its question during the call.
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        QVERIFY(!app.MainFrame());
    }
};

QTEST_MAIN(TestTabCloseRoad)
#include "tst_tabcloseroad.moc"
