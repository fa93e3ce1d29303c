// The client's whole road on a seeded "Access" system database in a temporary program folder: the
// application object starts, the real login window logs the administrator in with the default
// password, the module tree shows its nodes, a data window opens as a pop-up from the tree and as
// a tab from the menu and shows its label's query value, the frame's view switch and connection
// settings commands reach their windows, and the program exits.
#include "admin/CLogin.h"
#include "admin/CServerSet.h"
#include "admin/core/SystemDatabase.h"
#include "app/ClientParts.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/RequestPath.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "platform/ErrorSink.h"
#include "platform/WorkerThreads.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "foundation/Session.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// A data window whose one label shows the name of a goods row.
std::unique_ptr<CDlgFile1> goodsWindow(int goodsId)
{
    auto root = design::Window(QStringLiteral("库存"), 400, 300);
    root->Children.push_back(design::Label(
        QStringLiteral("L1"), QRect(20, 40, 120, 24), QStringLiteral("名称"),
        QStringLiteral("select Name from Goods where ID=%1").arg(goodsId)));
    return root;
}

} // namespace

class TestClientRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

    CLumoView *navigation() const
    {
        return clientroad::NavigationView(frame);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kConnection));
        const QString seeded = clientroad::SeedDatabase(kConnection, {
            .statements = {
                "create table Goods(ID int primary key, Name varchar(50))",
                "insert into Goods(ID,Name) values(1,'螺丝')",
                "insert into Goods(ID,Name) values(2,'螺母')",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'仓库',0,0)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'库存查询',2,1)",
                "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'库存台账',2,0)",
            },
            .granted = {1, 2, 3},
            .designs = {{2, goodsWindow(1)}, {3, goodsWindow(2)}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));

        QString loginClass;
        frame = clientroad::StartAsAdministrator(app, prompt, &loginClass);
        QCOMPARE(loginClass, QStringLiteral("CLogin"));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(QLatin1Char('|'))));
        QVERIFY(frame);
    }

    void loggedInOnTheSeededDatabase()
    {
        QCOMPARE(g_strUserName, QStringLiteral("管理员"));
        QCOMPARE(GetStoredLogin().PasswordDigest.size(), 32);
        QCOMPARE(RequestGateway(), &frame->DataGateway());
        QCOMPARE(g_hMainWnd.data(), static_cast<QObject *>(frame));
        // No default database was made: connect.udl names the seeded one.
        QVERIFY(!QFileInfo::exists(home.file(CClientApp::kDefaultDatabaseFile)));
        QCOMPARE(frame->RightsTree().size(), 3);
        // The program's error sink: a text reported on a worker is shown in a box, asked on the
        // interface thread.
        platform::WorkerThreads workers;
        workers.Start([] { ReportError(QStringLiteral("设计数据已损坏")); });
        workers.Join();
        QCOMPARE(prompt->texts().last(), QStringLiteral("设计数据已损坏"));
        QCOMPARE(prompt->offInterfaceThread, 0);
    }

    void moduleTreeShowsTheNodes()
    {
        CLumoView *view = navigation();
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->NodeButtons.size(), 4, 30000); // the root and three nodes
        QCOMPARE(view->ViewMode, 0);
        QVERIFY(frame->ProgressStatus()); // the frame's start step ran after the tree
        CStaticBtn *store = view->FindNodeButton(1);
        QVERIFY(store);
        QCOMPARE(store->text(), QStringLiteral("仓库"));
        QVERIFY(!store->isHidden());
        QVERIFY(view->FindNodeButton(2)->isHidden());
        QTest::mouseClick(store, Qt::LeftButton);
        QVERIFY(!view->FindNodeButton(2)->isHidden());
        QVERIFY(!view->FindNodeButton(3)->isHidden());

        // A picture of the opened tree for the documentation, when asked for.
        const QString target = qEnvironmentVariable("LUMO_SCREENSHOT");
        if (!target.isEmpty()) {
            frame->resize(1100, 640);
            QTest::qWait(50);
            QVERIFY(frame->grab().save(target));
        }
    }

    // From the module tree a data window opens as the pop-up data window over the view.
    void treeNodeOpensThePopupWithItsData()
    {
        CLumoView *view = navigation();
        QString windowClass, shown;
        int modelId = 0;
        QObject *parent = nullptr;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            windowClass = QString::fromLatin1(dialog->metaObject()->className());
            parent = dialog->parent();
            if (auto *window = qobject_cast<CMyLog *>(dialog)) {
                modelId = window->Panel().ModelId;
                shown = clientroad::LabelText(window->Panel(), QStringLiteral("L1"));
            }
            return int(QDialog::Rejected);
        });
        CStaticBtn *node = view->FindNodeButton(2);
        QVERIFY(node);
        QTest::mouseClick(node, Qt::LeftButton);
        QCOMPARE(windowClass, QStringLiteral("CMyLog"));
        QCOMPARE(modelId, 2);
        QCOMPARE(parent, static_cast<QObject *>(view));
        QCOMPARE(shown, QStringLiteral("螺丝"));
    }

    // From the menu: ShowType 0 becomes a tab on the sheet view, ShowType 1 a pop-up over the
    // frame.
    void menuOpensTabAndPopupByShowType()
    {
        frame->OnCommand(3);
        QCoreApplication::processEvents(); // WM_CREATESHEET is posted
        CSplitterTabWnd *tabs = frame->TabbedClient();
        QCOMPARE(tabs->TabCount(), 2);
        QCOMPARE(tabs->Captions().at(1), QStringLiteral("× 库存台账"));
        QVERIFY(tabs->IsSheetViewActive());
        auto *sheet = qobject_cast<CSheetFormView *>(tabs->SheetView());
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->Panel().ModelId, 3);
        QTRY_COMPARE_WITH_TIMEOUT(clientroad::LabelText(sheet->Panel(), QStringLiteral("L1")), QStringLiteral("螺母"), 30000);

        QObject *parent = nullptr;
        QString shown;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            parent = dialog->parent();
            if (auto *window = qobject_cast<CMyLog *>(dialog))
                shown = clientroad::LabelText(window->Panel(), QStringLiteral("L1"));
            return int(QDialog::Rejected);
        });
        frame->OnCommand(2);
        QCOMPARE(parent, static_cast<QObject *>(frame));
        QCOMPARE(shown, QStringLiteral("螺丝"));
        QCOMPARE(tabs->TabCount(), 2); // a pop-up opens no tab

        // The panel's close removes its tab and shows the navigation view again.
        sheet->ClosePanel(0);
        QCOMPARE(tabs->TabCount(), 1);
        QVERIFY(!tabs->IsSheetViewActive());
    }

    void viewSwitchAndConnectionCommands()
    {
        CLumoView *view = navigation();
        frame->OnCommand(CMainFrame::ID_VIEW_SWITCH);
        QCOMPARE(view->ViewMode, 1);
        QVERIFY(view->NodeButtons.isEmpty());
        frame->OnCommand(CMainFrame::ID_VIEW_SWITCH);
        QCOMPARE(view->ViewMode, 0);
        QCOMPARE(view->NodeButtons.size(), 4);

        QString settingsClass;
        QObject *parent = nullptr;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            settingsClass = QString::fromLatin1(dialog->metaObject()->className());
            parent = dialog->parent();
            return int(QDialog::Rejected);
        });
        frame->OnCommand(CMainFrame::ID_SET_CONNECTION);
        QCOMPARE(settingsClass, QStringLiteral("CServerSet"));
        QCOMPARE(parent, static_cast<QObject *>(frame));
    }

    void exits()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        QVERIFY(!frame->isVisible());
        QCOMPARE(prompt->boxes.last().text, QStringLiteral("真的要退出系统吗"));
        app.ExitInstance();
        QVERIFY(!app.MainFrame());
        QVERIFY(!RequestGateway());
    }
};

QTEST_MAIN(TestClientRoad)
#include "tst_clientroad.moc"
