// The module tree on a seeded SQLite system database: layout, connectors, expansion on clicks,
// opening nodes with the user's rights, panning and the conversion trigger.
#include "admin/core/SystemDatabase.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/RequestPath.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "navigation/CTransStatic.h"
#include "navigation/ModuleNodeOpener.h"
#include "shell/CMainFrame.h"
#include "foundation/Session.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "foundation/ProcessFacts.h"

#include <QTest>

namespace {

const QString kSqlite = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

UserFunctionNode rightsEntry(int id, int type, int readOnly, int noAdd, int noDelete)
{
    UserFunctionNode n;
    n.ID = id;
    n.NodeType = type;
    n.NodeShow = 1;
    n.ReadOnly = readOnly;
    n.NoAdd = noAdd;
    n.NoDelete = noDelete;
    return n;
}

// The insert of one model row.
QString modelRow(int id, int parent, const char *name, int type)
{
    return QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(%1,%2,'%3',%4)")
        .arg(id).arg(parent).arg(QString::fromUtf8(name)).arg(type);
}

struct Opened {
    int moduleId, readOnly, noAdd, noDelete;
};

// Saves a picture under $LUMO_SCREENSHOT_DIR when that is set (docs pictures).
void saveShot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name);
}

} // namespace

class TestModuleTree : public QObject {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session
    std::unique_ptr<TempHome> home;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CLumoView> view;
    QList<Opened> opened;

    void seed(const QStringList &statements)
    {
        CDbConnection db;
        QVERIFY(db.Open(kSqlite));
        for (const QString &sql : statements)
            QVERIFY2(db.Execute(sql), qPrintable(sql));
    }

    CStaticBtn *node(int id) { return view->FindNodeButton(id); }

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        g_process.ProgramDir = home->path();
        g_nNetSign = 0;
        g_strMainCaption.clear();
        QVERIFY(CreateAccessDatabase(home->file(QStringLiteral("sys.dvi"))));
        WriteConnectUdl(kSqlite);
        frame = std::make_unique<CMainFrame>();
        QVERIFY(frame->DataGateway().OpenLocalDatabase());
        SetRequestGateway(&frame->DataGateway());
        view = std::make_unique<CLumoView>(frame.get());
        view->resize(1000, 700);
        opened.clear();
        SetModulePopupRunner([this](QWidget *, const SheetRecord &m) {
            opened.append({m.moduleId, m.readOnly, m.noAdd, m.noDelete});
        });
    }

    void cleanup()
    {
        SetModulePopupRunner(nullptr);
        view.reset();
        SetRequestGateway(nullptr);
        frame.reset();
    }

    void emptyModelShowsOnlyTheRoot()
    {
        seed({QStringLiteral("update System set MainWndCaption='进销存管理系统'")});
        view->LoadModuleTree();
        QCOMPARE(g_strMainCaption, QStringLiteral("进销存管理系统"));
        QCOMPARE(view->NodeButtons.size(), 1);
        CStaticBtn *root = view->NodeButtons[0];
        QCOMPARE(root->text(), QStringLiteral("进销存管理系统"));
        QCOMPARE(root->NodeType, -1);
        QCOMPARE(root->pos(), QPoint((1000 - root->width()) / 2 + 100, 100));
        QVERIFY(!root->isHidden());
        QVERIFY(view->Connectors.isEmpty());
        QCOMPARE(view->ViewMode, 0);
    }

    void childrenRowUnderTheParent()
    {
        seed({modelRow(1, 0, "甲", 0),
              modelRow(2, 0, "乙", 0),
              modelRow(3, 0, "一二三四五六七八九", 2)});
        view->LoadModuleTree();
        CStaticBtn *root = view->NodeButtons[0];
        root->setGeometry(500, 100, 150, 60);
        view->LayoutChildren(root);
        QCOMPARE(node(1)->geometry().topLeft(), QPoint(465, 180));
        QCOMPARE(node(2)->x(), 545);
        QCOMPARE(node(3)->x(), 625);
        QCOMPARE(node(3)->width(), 60);
        // The longest name has nine characters: two lines of text.
        const int textHeight = QFontMetrics(view->font()).height();
        QCOMPARE(node(1)->height(), 2 * textHeight + 40);
        QCOMPARE(node(1)->Level, 1);
        QCOMPARE(node(1)->objectName(), QStringLiteral("1"));
    }

    // A row with the id 0 (its own parent: the root's id is 0) and rows whose ParentID goes
    // round (5 > 6 > 5, 8 > 8) neither hang nor crash the layout, the connectors or the
    // expansion.
    void idZeroAndParentCycles()
    {
        seed({modelRow(0, 0, "零", 2),
              modelRow(1, 0, "甲", 0),
              modelRow(2, 1, "乙", 2),
              modelRow(5, 6, "环一", 0),
              modelRow(6, 5, "环二", 0),
              modelRow(8, 8, "自环", 0)});
        view->LoadModuleTree();
        QCOMPARE(view->NodeButtons.size(), 7);
        QCOMPARE(node(2)->Level, 2);
        QTest::mouseClick(node(1), Qt::LeftButton);
        QVERIFY(!node(2)->isHidden());
        QTest::mouseClick(node(2), Qt::LeftButton);
        // The rows of the cycle hang under nothing that is shown.
        QVERIFY(node(5)->isHidden() && node(6)->isHidden());
        view->ShowPath(node(5));
        view->DrawConnectors(node(6));
    }

    void connectorsAndExpansion()
    {
        // 1 销售 (plain) > 2 订单 (window) > 4 明细 (window) > 6 附表 (window); 3 报表 under 1;
        // 5 查询 (collection) and 7 隐藏 (hidden window) at the top; 8 an orphan.
        seed({modelRow(1, 0, "销售", 0),
              modelRow(2, 1, "订单", 2),
              modelRow(3, 1, "报表", 4),
              modelRow(4, 2, "明细", 2),
              modelRow(5, 0, "查询", 3),
              modelRow(6, 4, "附表", 2),
              modelRow(7, 0, "隐藏", 5),
              QStringLiteral("insert into model(ID,NodeName,NodeType) values(8,'孤儿',2)"),
              QStringLiteral("update model set ParentID=99 where ID=8")});
        frame->RightsTree() = {rightsEntry(2, 2, 0, 1, 0), rightsEntry(5, 3, 0, 0, 0),
                               rightsEntry(4, 2, 1, 0, 1)};
        view->LoadModuleTree();
        QCOMPARE(view->NodeButtons.size(), 9);
        QVERIFY(!node(1)->isHidden());
        QVERIFY(node(2)->isHidden());
        QVERIFY(node(8)->isHidden());
        QCOMPARE(view->Connectors.size(), 1);
        // The root's connector: one stroke per top-level child, the down stroke and the bar.
        QCOMPARE(view->Connectors[0]->Segments.size(), 3 + 2);
        QCOMPARE(node(3)->NodeType, 4);
        QVERIFY(!node(3)->ClosedIcon.isNull());
        QVERIFY(!node(1)->OpenIcon.isNull());

        // A plain node expands and opens nothing.
        QTest::mouseClick(node(1), Qt::LeftButton);
        QVERIFY(!node(2)->isHidden());
        QVERIFY(node(4)->isHidden());
        QVERIFY(opened.isEmpty());
        QCOMPARE(view->Connectors.size(), 2);

        // A window at the second level opens with its rights; its children show.
        QTest::mouseClick(node(2), Qt::LeftButton);
        QVERIFY(!node(4)->isHidden());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].moduleId, 2);
        QCOMPARE(opened[0].readOnly, 0);
        QCOMPARE(opened[0].noAdd, 1);
        QCOMPARE(opened[0].noDelete, 0);

        // A third-level node with children: the root's, grandparent's, parent's and its own.
        QTest::mouseClick(node(4), Qt::LeftButton);
        QCOMPARE(view->Connectors.size(), 4);
        QVERIFY(!node(6)->isHidden());
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1].readOnly, 1);
        QCOMPARE(opened[1].noDelete, 1);

        // A collection listed only as type 3 opens restricted; a hidden window unrestricted;
        // a report only expands. Clicking a top-level node hides the deeper rows again.
        QTest::mouseClick(node(5), Qt::LeftButton);
        QVERIFY(node(4)->isHidden());
        QTest::mouseClick(node(7), Qt::LeftButton);
        QTest::mouseClick(node(1), Qt::LeftButton);
        QTest::mouseClick(node(3), Qt::LeftButton);
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened[2].moduleId, 5);
        QCOMPARE(opened[2].readOnly + opened[2].noAdd + opened[2].noDelete, 3);
        QCOMPARE(opened[3].moduleId, 7);
        QCOMPARE(opened[3].readOnly + opened[3].noAdd + opened[3].noDelete, 0);
        QCOMPARE(SendMessage(view.get(), WM_ISPRESSED, WPARAM(view.get()), 0), LRESULT(0));
    }

    void connectorGeometry()
    {
        seed({modelRow(1, 0, "甲", 0),
              modelRow(2, 0, "乙", 0)});
        view->LoadModuleTree();
        CStaticBtn *root = view->NodeButtons[0];
        view->RemoveConnectors(true);
        root->setGeometry(500, 100, 150, 60);
        view->LayoutChildren(root);
        view->DrawConnectors(root);
        // Children at 505 and 585 (centres 535 and 615), root centre 575.
        CTransStatic *c = view->Connectors[0];
        QCOMPARE(c->geometry(), QRect(534, 160, 82, 20));
        const QList<ConnectorSegment> expected = {{1, 10, 1, 20}, {81, 10, 81, 20},
                                                  {41, 0, 41, 10}, {1, 10, 81, 10}};
        QCOMPARE(c->Segments, expected);
    }

    void panningMovesTheTreeOnly()
    {
        seed({modelRow(1, 0, "甲", 0),
              modelRow(2, 1, "乙", 2)});
        view->LoadModuleTree();
        const QPoint hidden = node(2)->pos();
        const QPoint connector = view->Connectors[0]->pos();
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), view->mapToGlobal(QPointF(40, 30)),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.get(), &move);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(40, 30));
        QCOMPARE(node(2)->pos(), hidden + QPoint(30, 20));
        QCOMPARE(view->Connectors[0]->pos(), connector + QPoint(30, 20));
        // In navigation-panel mode nothing moves.
        view->ViewMode = 1;
        const QPoint before = node(2)->pos();
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QCoreApplication::sendEvent(view.get(), &move);
        QCOMPARE(node(2)->pos(), before);
    }

    // The tree over the background picture after a click on a second-level node.
    void treePicture()
    {
        QDir().mkpath(home->file(QStringLiteral("Res")));
        const QString source = qEnvironmentVariable("LUMO_SOURCE_DIR");
        for (const char *file : {"background.jpg", "MainIcon.ico"})
            QFile::copy(source + QStringLiteral("/res/files/") + QLatin1String(file),
                        home->file(QStringLiteral("Res/") + QLatin1String(file)));
        seed({QStringLiteral("update System set MainWndCaption='进销存管理系统'"),
              modelRow(1, 0, "采购管理", 0),
              modelRow(2, 0, "销售管理", 0),
              modelRow(3, 0, "库存管理", 0),
              modelRow(4, 0, "基础资料", 1),
              modelRow(5, 2, "销售订单", 2),
              modelRow(6, 2, "客户资料查询", 3),
              modelRow(7, 2, "销售报表", 4),
              modelRow(8, 5, "订单明细", 2),
              modelRow(9, 5, "发货单", 2),
              modelRow(10, 1, "采购订单", 2)});
        view->resize(900, 560);
        QVERIFY(view->LoadBackground());
        view->LoadModuleTree();
        view->PanTree(-100, -60);
        QTest::mouseClick(node(2), Qt::LeftButton);
        QTest::mouseClick(node(5), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(view->Connectors.size(), 3);
        const QImage picture = view->grab().toImage();
        QCOMPARE(picture.size(), QSize(900, 560));
        saveShot(picture, QStringLiteral("module-tree.png"));
    }

    // A refresh from outside reloads the tree; a missing background shows the picture error and
    // leaves the view without one. The two loaders never leave both contents in the view.
    void refreshAndSwitch()
    {
        ScriptedPrompt prompt;
        seed({modelRow(1, 0, "甲", 0)});
        QCOMPARE(SendMessage(view.get(), WM_REFRESHVIEW), LRESULT(0));
        QCOMPARE(view->NodeButtons.size(), 2);
        QCOMPARE(view->BackgroundLoaded, 0);
        QCOMPARE(prompt.boxes.size(), 1);
        QCOMPARE(prompt.boxes[0].caption, QStringLiteral("CPicture Error"));
        view->ToggleView();
        QCOMPARE(view->ViewMode, 1);
        QVERIFY(view->NodeButtons.isEmpty());
        QVERIFY(view->Connectors.isEmpty());
        view->ToggleView();
        QCOMPARE(view->ViewMode, 0);
        QCOMPARE(view->NodeButtons.size(), 2);
    }

    void twentyCtrlClicksAskForConversion()
    {
        QTest::keyPress(view.get(), Qt::Key_Control);
        for (int i = 0; i < 19; ++i)
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
        QCOMPARE(view->CtrlClickCount, 19);
        QTest::keyRelease(view.get(), Qt::Key_Control);
        QCOMPARE(view->CtrlClickCount, 0);
        QTest::keyPress(view.get(), Qt::Key_Control);
        for (int i = 0; i < 20; ++i)
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
        QCOMPARE(view->CtrlClickCount, 0);
    }
};

QTEST_MAIN(TestModuleTree)
#include "tst_moduletree.moc"
