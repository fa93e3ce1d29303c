// Navigation panels on real system databases: the stored form written by the designer and read
// back by both loaders on SQLite and PostgreSQL, the navigation view's loading, pages, scrolling
// and picture targets, the designer's placing, alignment and saving, the item dialogs, the panel
// list and name, and the view background.
#include "admin/core/SystemDatabase.h"
#include "controls/COwnerButton.h"
#include "controls/CStaticCh.h"
#include "data/BoundStatement.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/CDlgFile1.h"
#include "data/ConnectUdl.h"
#include "data/DesignSaveRoad.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "navigation/CLumoView.h"
#include "navigation/CNavigateDlg.h"
#include "navigation/CNavigateNameSet.h"
#include "navigation/CNavigateSet.h"
#include "navigation/CNavigateStaticProperty.h"
#include "navigation/CNavigateTransProperty.h"
#include "navigation/CStaticBtn.h"
#include "navigation/CTransFrm.h"
#include "navigation/CTransView.h"
#include "navigation/CTransparentStatic.h"
#include "navigation/NavItemKind.h"
#include "navigation/NavigatePanelStore.h"
#include "navigation/ViewBackground.h"
#include "platform/ErrorSink.h"
#include "shell/CMainFrame.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Used for the SQLite kind. The file name matches the sys.dvi that openSystem creates in the
// temporary home, so the two have to be changed together.
const QString kSqlite = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

// Encodes a plain square in memory, so the tests need no picture files. The size matters where a
// test has to tell two pictures apart: viewBackground writes a 24 pixel one first and recognises
// the new one by its 40 pixels.
QByteArray pngBytes(const QColor &colour, int size = 24)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds one child record as the designer would store it. The page goes into Int5, where -1 means
// the item shows on every page, and the caption into Str1; slots not set here keep the record's
// defaults, so a test adds a target, a picture or an alignment afterwards.
std::unique_ptr<CDlgFile1> item(int kind, const QRect &r, int page, const QString &caption)
{
    auto record = std::make_unique<CDlgFile1>();
    record->Kind = kind;
    record->Left = r.x();
    record->Top = r.y();
    record->Width = r.width();
    record->Height = r.height();
    record->Int5 = page;
    record->Str1 = caption;
    return record;
}

// The root is the same record type as an item, but its Int5 holds the start page of the panel
// instead of an item's own page. Items are then appended to Children.
std::unique_ptr<CDlgFile1> panel(int width, int height, int startPage)
{
    auto root = std::make_unique<CDlgFile1>();
    root->Width = width;
    root->Height = height;
    root->Int5 = startPage;
    return root;
}

// The items of the view with a caption, by caption.
QStringList captions(const QList<QWidget *> &items)
{
    QStringList out;
    for (QWidget *w : items) {
        if (auto *label = qobject_cast<CStaticCh *>(w))
            out << label->text();
        else if (auto *picture = qobject_cast<CTransparentStatic *>(w))
            out << picture->Caption();
        else if (auto *button = qobject_cast<QPushButton *>(w))
            out << button->text();
    }
    // Sorting makes the result independent of the order in which the items were made. It goes by
    // character code, not by meaning or pronunciation, so expected lists must be written that way:
    // 一 (4E00), 三 (4E09), 丙 (4E19), 乙 (4E59), 二 (4E8C), 甲 (7532).
    out.sort();
    return out;
}

// Returns the first item with exactly this caption, or null when there is none. Hidden items are
// found as well, which the page tests need in order to ask whether an item is hidden or was never
// made.
QWidget *findItem(const QList<QWidget *> &items, const QString &caption)
{
    for (QWidget *w : items) {
        if (auto *label = qobject_cast<CStaticCh *>(w); label && label->text() == caption)
            return w;
        if (auto *picture = qobject_cast<CTransparentStatic *>(w); picture && picture->Caption() == caption)
            return w;
        if (auto *button = qobject_cast<QPushButton *>(w); button && button->text() == caption)
            return w;
    }
    return nullptr;
}

// Every stored slot of a record, as text, for comparing panels slot by slot.
QString recordSlots(const CDlgFile1 &r)
{
    const LOGFONTW &lf = r.Font.GetLogFont();
    // The five strings go into one arg call, which fills %9 to %13 in a single pass. A picture is
    // represented by its first 64 hex digits, that is 32 bytes, followed by its length, which
    // keeps a failed comparison readable. A slot added to the record is compared only once it has
    // a placeholder and an argument here.
    return QStringLiteral("%1|%2,%3,%4,%5|%6,%7,%8|%9|%10|%11|%12|%13|%14,%15,%16,%17,%18")
        .arg(r.Kind).arg(r.Left).arg(r.Top).arg(r.Width).arg(r.Height)
        .arg(r.Int5).arg(r.Int6).arg(r.Int7)
        .arg(r.Str1, r.Str2, r.Str3, r.Str4, QString::fromLatin1(r.Blob1.toHex().left(64)) + QString::number(r.Blob1.size()))
        .arg(lf.FaceName()).arg(lf.lfHeight).arg(lf.lfWeight).arg(lf.lfItalic).arg(r.Font.GetColor());
}

QStringList panelSlots(const CDlgFile1 &root)
{
    // The first line holds the panel's size and start page and the following lines hold the items
    // in stored order, so a panel with four items gives five lines and a changed item order shows
    // up as a difference.
    QStringList out{QStringLiteral("%1x%2 start %3").arg(root.Width).arg(root.Height).arg(root.Int5)};
    for (const auto &child : root.Children)
        out << recordSlots(*child);
    return out;
}

int navigateRows(CDbConnection &db)
{
    adodb::QueryResult result;
    // A failed query gives -1, so it can't pass for an empty table when a test expects 0 rows.
    return QueryBound(db, QStringLiteral("select AutoID from Navigate"), {}, result) ? int(result.rows.size()) : -1;
}

} // namespace

// Runs each test against its own temporary system database. A test calls openSystem first, because
// frame and view are null until then, and cleanup takes everything down in the reverse order. The
// popup runner set in init writes module ids into opened, so a test can see what a click would
// have opened.
class TestNavigationPanel : public QObject {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session
    std::unique_ptr<TempHome> home;
    std::unique_ptr<DbTestEngine> pg;
    // Not empty only when a PostgreSQL database was chosen for the current test; cleanup uses it
    // to decide whether there is a database to drop.
    QString pgName;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CLumoView> view;
    QList<int> opened;

    // A system database of the kind, opened by the frame's gateway and serving requests.
    bool openSystem(const QString &kind)
    {
        home = std::make_unique<TempHome>();
        // The program directory is moved to the temporary home before the connection is written
        // and the frame is built, so that each test starts from a fresh directory.
        g_process.ProgramDir = home->path();
        g_nNetSign = 0;
        QString connection = kSqlite;
        if (kind == QLatin1String("postgres")) {
            const QString server = DbTestEngine::serverConnectionString();
            if (server.isEmpty())
                return false;
            // The name is kept before the database is created, so cleanup still drops the database
            // when a later step of openSystem fails.
            pgName = DbTestEngine::uniqueName(QStringLiteral("lumo_nav"));
            if (!CreateSqlServerDatabase(pgName, server))
                return false;
            connection = DbTestEngine::withCatalog(server, pgName);
            g_process.DbKind = 1;
        } else {
            g_process.DbKind = 0;
            if (!CreateAccessDatabase(home->file(QStringLiteral("sys.dvi"))))
                return false;
        }
        // OpenLocalDatabase is given no connection string, so the connection has to be written
        // before the frame opens its database.
        WriteConnectUdl(connection);
        frame = std::make_unique<CMainFrame>();
        if (!frame->DataGateway().OpenLocalDatabase())
            return false;
        // This registers a pointer to the frame's own gateway. It is set only once the database is
        // open, and cleanup sets it back to null before the frame is destroyed.
        SetRequestGateway(&frame->DataGateway());
        g_hMainWnd = frame.get();
        view = std::make_unique<CLumoView>(frame.get());
        // The placement tests calculate with this size: a 400x300 panel centred in 1000x700 starts
        // at (300, 200). Changing it means changing their expected positions.
        view->resize(1000, 700);
        return true;
    }

    // Gives the tests direct SQL access for preparing rows and counting them. Valid only after
    // openSystem has succeeded, since it goes through the frame.
    CDbConnection &db() { return frame->DataGateway().DataService().Connection(); }

    int store(const CDlgFile1 &root, const QString &name)
    {
        // The id starts at -1, the value a panel has before it is stored, and SavePanel fills in
        // the id of the row. A failed save also gives -1, so callers test for a result above 0.
        int id = -1;
        return SavePanel(root, name, &id) ? id : -1;
    }

    // A designer on a new panel, shown.
    std::unique_ptr<CTransFrm> designer()
    {
        auto frm = std::make_unique<CTransFrm>(view.get());
        // The unique_ptr owns the window. If closing it also deleted it, the pointer would delete
        // it a second time. The view is the parent, so the designer must be gone before cleanup
        // resets the view; as a local of the test it is.
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->show();
        // An id of -1 stands for a panel not stored yet, so the first save asks for a name.
        frm->View()->LoadPanelById(-1);
        return frm;
    }

private slots:
    void init()
    {
        opened.clear();
        // Replaces the opening of a module window by a note of its id. The runner holds this
        // object's address, so cleanup removes it after the test.
        CMainFrame::SetPopupRunner([this](QObject *, const SheetRecord &m) { opened << m.moduleId; });
    }

    void cleanup()
    {
        // Runs after failed tests too, when some members may still be null; resetting those does
        // nothing. The hooks go first, because the error sink may refer to a local of the finished
        // test.
        CMainFrame::SetPopupRunner(nullptr);
        SetErrorSink({});
        // The view goes before the frame it was built on, and the gateway pointer before the frame
        // that holds the gateway. The frame must be gone before the database is dropped, because
        // PostgreSQL refuses to drop a database that still has connections.
        view.reset();
        SetRequestGateway(nullptr);
        frame.reset();
        if (!pgName.isEmpty())
            DbTestEngine::dropDatabase(pgName);
        // Without this, a following SQLite test would try to drop the same database again.
        pgName.clear();
        // Last, because the SQLite file lies in this directory and the frame has it open until it
        // is destroyed.
        home.reset();
    }

    // A panel with every item kind, saved by the designer, keeps every slot when opened again by
    // the remote and the local edit, on both engines; a second save updates the same row.
    void designerSaveKeepsEverySlot_data()
    {
        // The two engine rows are also used by moduleTreeKeepsItsOrder_data, so a row added here
        // runs in that test as well.
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }
    void designerSaveKeepsEverySlot()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("postgres")) {
            // Comes before openSystem, which returns false without a server and would make the
            // QVERIFY below count as a failure.
            POSTGRES_SERVER_OR_END(server);
        }
        QVERIFY(openSystem(kind));
        ScriptedPrompt prompt;
        auto frm = designer();
        CTransView *v = frm->View();
        v->PanelWindow->setGeometry(0, 0, 640, 480);
        // Two buttons come first so that pages 1 and 2 exist before the text and the picture are
        // assigned to them below.
        for (int tool : {int(CTransView::ID_BUTTON_TOOL), int(CTransView::ID_BUTTON_TOOL),
                         int(CTransView::ID_TEXT_TOOL), int(CTransView::ID_PICTURE_TOOL)}) {
            v->OnCommand(tool);
            // The x position follows the number of items already placed, giving 20, 140, 260 and
            // 380, so the items stand in a row.
            v->OnLButtonDown(QPoint(20 + 120 * int(v->Items.size()), 40));
        }
        QCOMPARE(v->Items.size(), 4);
        auto *second = qobject_cast<COwnerButton *>(v->Items[1]);
        // From here on the items get values unlike those of a freshly placed item. A slot that the
        // save or a loader dropped would otherwise come back as its default and the comparison
        // would still succeed.
        second->setText(QStringLiteral("库存"));
        second->SetFlat(false);
        second->SetAlign(2);
        second->m_strText = QStringLiteral("库存页");
        auto *label = qobject_cast<CStaticCh *>(v->Items[2]);
        label->setText(QStringLiteral("欢迎"));
        label->m_nPage = 2;
        label->m_strName = QStringLiteral("库存");
        LOGFONTW lf = label->m_Font.GetLogFont();
        lf.SetFaceName(QStringLiteral("黑体"));
        // In a LOGFONT a negative height is the character height in pixels, without the internal
        // leading, so this is a 20 pixel font. The sign has to survive the round trip too.
        lf.lfHeight = -20;
        lf.lfWeight = 700;
        lf.lfItalic = 1;
        // The colour is a COLORREF with red in the lowest byte, so 0x0000FF is red, not blue.
        label->SetCaptionLogFont(lf, 0x0000FF);
        auto *picture = qobject_cast<CTransparentStatic *>(v->Items[3]);
        picture->SetCaption(QStringLiteral("入库"));
        picture->TargetNode = QStringLiteral("入库单-12");
        picture->Page = 1;
        picture->PageName = QStringLiteral("导航索引");
        picture->TooltipText = QStringLiteral("打开入库单");
        picture->PictureBytes = pngBytes(Qt::red);
        picture->SetTextFont(lf, 0x00FF00);
        // The page open in the designer is saved as the panel's start page. The text lies on page
        // 2 and the picture on page 1, so after loading the first must be visible and the second
        // hidden.
        v->DesignPage = 2;

        // Queued before the save, because the script runs while OnSavePanel has its name dialog
        // open. 1010 is the name field and 1 the OK button. The apostrophe in the name would break
        // any SQL that put it between quotes unescaped, both when saving and when loading by name.
        prompt.dialogs.enqueue([](QObject *d) {
            d->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("仓库'面板"));
            d->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return static_cast<QDialog *>(d)->result();
        });
        QVERIFY(v->OnSavePanel());
        QVERIFY(v->PanelId > 0);
        QCOMPARE(v->PanelName, QStringLiteral("仓库'面板"));
        // Taken from the designer's live items, not from the database. Five lines are the root and
        // the four items.
        const QStringList expected = panelSlots(*v->BuildRoot());
        QCOMPARE(expected.size(), 5);
        // The second save updates the row: no name is asked, no copy is made.
        v->PanelWindow->resize(700, 500);
        QVERIFY(v->OnSavePanel());
        QCOMPARE(navigateRows(db()), 1);
        QCOMPARE(prompt.texts(), QStringList({"保存成功!", "保存成功!"}));
        // Taken again after the second save, because the panel is now 700x500 and the first
        // snapshot no longer describes the stored row.
        const QStringList saved = panelSlots(*v->BuildRoot());

        // The remote edit loads by id and the local one by name through the shared gateway. Both
        // are compared with the same snapshot, so a difference between the two loaders shows as
        // well.
        CTransView remote(view.get());
        remote.LoadPanelById(v->PanelId);
        QCOMPARE(remote.PanelName, QStringLiteral("仓库'面板"));
        QCOMPARE(panelSlots(*remote.BuildRoot()), saved);
        QCOMPARE(remote.MaxPage, 2);
        CTransView local(view.get());
        local.LoadPanelByName(frame->DataGateway().Shared(), QStringLiteral("仓库'面板"));
        QCOMPARE(local.PanelId, v->PanelId);
        QCOMPARE(panelSlots(*local.BuildRoot()), saved);
        // The page shown when saving is the start page: only its items are shown.
        QVERIFY(!remote.Items[2]->isHidden());
        QVERIFY(remote.Items[3]->isHidden());
        QVERIFY(saved.at(0).startsWith(QLatin1String("700x500 start 2")));
    }

    // A smaller panel is centred; a larger one starts at (0, 0) and the view scrolls over it plus
    // 30 pixels.
    void panelPlacementAndScrolling()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        auto small = panel(400, 300, 1);
        small->Children.push_back(item(kNavText, QRect(10, 20, 60, 20), -1, QStringLiteral("小")));
        QVERIFY(store(*small, QStringLiteral("小面板")) > 0);
        auto large = panel(1600, 1200, 1);
        large->Children.push_back(item(kNavText, QRect(1500, 1100, 60, 20), -1, QStringLiteral("大")));
        QVERIFY(store(*large, QStringLiteral("大面板")) > 0);

        frame->NavigateName() = QStringLiteral("小面板");
        view->LoadNavigatePanel();
        QCOMPARE(view->ViewMode, 1);
        QCOMPARE(view->PanelItems.size(), 1);
        // The view is 1000x700 and the panel 400x300, so it starts at ((1000 - 400) / 2, (700 -
        // 300) / 2) = (300, 200). The item's stored position is added to that.
        QCOMPARE(view->PanelItems[0]->pos(), QPoint(300 + 10, 200 + 20));

        frame->NavigateName() = QStringLiteral("大面板");
        view->LoadNavigatePanel();
        QCOMPARE(view->PanelItems[0]->pos(), QPoint(1500, 1100));
        // The scroll area follows the far edges of the items, not the panel's 1600x1200: 1500 + 60
        // = 1560 across and 1100 + 20 = 1120 down, each plus the margin.
        QCOMPARE(view->ScrollSize(), QSize(1560 + 30, 1120 + 30));
        auto *vert = view->findChild<QScrollBar *>(QStringLiteral("VertScroll"));
        QVERIFY(!vert->isHidden());
        vert->setValue(400);
        // Scrolling moves the item widgets themselves: 1100 - 400 = 700, while x stays because
        // only the vertical bar moved.
        QCOMPARE(view->PanelItems[0]->pos(), QPoint(1500, 700));
        // An empty name takes the first panel.
        frame->NavigateName().clear();
        view->LoadNavigatePanel();
        // The small panel was stored first, so its only caption is expected.
        QCOMPARE(captions(view->PanelItems), QStringList({"小"}));
    }

    // Only the start page, every-page items and buttons exist after load; a page's items are made
    // at its first click; after the tree the panel reopens on the page shown last.
    void pagesLoadOnFirstClickAndSurviveReloads()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        auto root = panel(600, 400, 1);
        root->Children.push_back(item(kNavButton, QRect(0, 0, 100, 30), 1, QStringLiteral("一页")));
        root->Children.push_back(item(kNavButton, QRect(0, 40, 100, 30), 2, QStringLiteral("二页")));
        root->Children.push_back(item(kNavText, QRect(200, 0, 60, 20), 1, QStringLiteral("甲")));
        root->Children.push_back(item(kNavPicture, QRect(200, 40, 60, 60), 2, QStringLiteral("乙")));
        root->Children.push_back(item(kNavText, QRect(200, 200, 60, 20), -1, QStringLiteral("丙")));
        auto odd = item(kNavButton, QRect(0, 80, 100, 30), 3, QStringLiteral("三页"));
        // An alignment of 3 is outside what the button accepts. The check below expects it to load
        // with alignment 0 and to be shown like the other buttons.
        odd->Int7 = 3;
        root->Children.push_back(std::move(odd));
        QVERIFY(store(*root, QStringLiteral("仓'页面")) > 0);
        frame->NavigateName() = QStringLiteral("仓'页面");
        view->show();
        // The click below is a real mouse event, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));

        view->LoadNavigatePanel();
        // Only 乙 is absent, because it lies on page 2 and is no button. The buttons for pages 2
        // and 3 exist, since they are the way to reach those pages.
        QCOMPARE(captions(view->PanelItems), QStringList({"一页", "三页", "丙", "二页", "甲"}));
        QCOMPARE(view->CurrentPage, 1);
        QCOMPARE(qobject_cast<COwnerButton *>(findItem(view->PanelItems, QStringLiteral("三页")))->GetAlign(), 0);
        QCOMPARE(qobject_cast<COwnerButton *>(findItem(view->PanelItems, QStringLiteral("二页")))->m_nTag, 2);

        QTest::mouseClick(findItem(view->PanelItems, QStringLiteral("二页")), Qt::LeftButton);
        // Polls for up to 30 seconds instead of comparing once, so the test doesn't depend on the
        // page being changed before mouseClick returns.
        QTRY_COMPARE_WITH_TIMEOUT(view->CurrentPage, 2, 30000);
        QCOMPARE(frame->NavigationPage(), 2);
        // 乙 has been added and 甲 is still in the list: leaving a page hides its items and keeps
        // them, so going back need not build them again.
        QCOMPARE(captions(view->PanelItems), QStringList({"一页", "三页", "丙", "乙", "二页", "甲"}));
        QVERIFY(findItem(view->PanelItems, QStringLiteral("甲"))->isHidden());
        QVERIFY(!findItem(view->PanelItems, QStringLiteral("乙"))->isHidden());
        QVERIFY(!findItem(view->PanelItems, QStringLiteral("丙"))->isHidden());

        // Switching to the tree destroys the panel's items, so the page has to be remembered
        // outside them; the frame's NavigationPage holds it. On the second switch 乙 is built at
        // once as part of page 2, and 甲 is missing because page 1 has not been shown since.
        view->ToggleView();
        QCOMPARE(view->ViewMode, 0);
        QVERIFY(view->PanelItems.isEmpty());
        view->ToggleView();
        QCOMPARE(view->CurrentPage, 2);
        QCOMPARE(captions(view->PanelItems), QStringList({"一页", "三页", "丙", "乙", "二页"}));
    }

    // A root start page of -1 (the panel was saved before any of its pages was chosen) shows page
    // 0, where the designer puts a new text, with the every-page items and the buttons.
    void startPageMinusOneShowsPageZero()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        auto root = panel(600, 400, -1);
        root->Children.push_back(item(kNavButton, QRect(0, 0, 100, 30), 1, QStringLiteral("一页")));
        root->Children.push_back(item(kNavText, QRect(200, 0, 60, 20), 1, QStringLiteral("甲")));
        root->Children.push_back(item(kNavText, QRect(200, 40, 60, 20), -1, QStringLiteral("丙")));
        root->Children.push_back(item(kNavText, QRect(200, 80, 60, 20), 0, QStringLiteral("丁")));
        QVERIFY(store(*root, QStringLiteral("全页")) > 0);
        frame->NavigateName() = QStringLiteral("全页");
        view->LoadNavigatePanel();
        // 甲 is left out because it lies on page 1; -1 as start page does not mean that items of
        // every page are shown.
        QCOMPARE(captions(view->PanelItems), QStringList({"一页", "丁", "丙"}));
        QCOMPARE(frame->NavigationPage(), 0);
    }

    // A picture opens the node whose id follows the last "-" of its target, through the frame.
    void pictureOpensItsTargetNode_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("plain") << QStringLiteral("客户-17") << QList<int>{17};
        // Cutting at the first dash would leave "A-17", which is no number; cutting at the last
        // one gives 17.
        QTest::newRow("name with a dash") << QStringLiteral("客户-A-17") << QList<int>{17};
        QTest::newRow("no target") << QString() << QList<int>{};
    }
    void pictureOpensItsTargetNode()
    {
        QFETCH(QString, target);
        QFETCH(QList<int>, expected);
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        // Puts node 17 into the frame's rights tree, so that the id taken from the target belongs
        // to a node the frame knows.
        UserFunctionNode node;
        node.ID = 17;
        node.NodeType = 2;
        node.ShowType = 1;
        node.NodeShow = 1;
        frame->RightsTree().append(node);
        auto root = panel(300, 200, 1);
        auto picture = item(kNavPicture, QRect(10, 10, 80, 80), -1, QStringLiteral("客户"));
        picture->Str2 = target;
        picture->Blob1 = pngBytes(Qt::blue);
        root->Children.push_back(std::move(picture));
        QVERIFY(store(*root, QStringLiteral("图片")) > 0);
        frame->NavigateName() = QStringLiteral("图片");
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->LoadNavigatePanel();
        auto *shown = qobject_cast<CTransparentStatic *>(view->PanelItems.value(0));
        QVERIFY(shown);
        // Shows that the stored bytes reached the picture and could be decoded, before the click
        // is tried.
        QVERIFY(shown->Player.IsLoaded());
        QTest::mouseClick(shown, Qt::LeftButton);
        // The ids were recorded by the runner from init. With an empty target the list must stay
        // empty, so a click that opened some default node would fail here.
        QCOMPARE(opened, expected);
    }

    // The module tree keeps the order of the node ids on both engines, whatever was saved since:
    // rows stored out of order, a node written again (as a saved design is).
    void moduleTreeKeepsItsOrder_data() { designerSaveKeepsEverySlot_data(); }
    void moduleTreeKeepsItsOrder()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("postgres")) {
            POSTGRES_SERVER_OR_END(server);
        }
        QVERIFY(openSystem(kind));
        const int mayDesign = g_nMayDesign;
        g_nMayDesign = 1;
        // The ids are inserted as 3, 1, 2, 4, so a tree read in insertion order would differ from
        // the expected one. Node 4 is a child of node 1, yet is expected last, because the order
        // goes by id and not by parent.
        QVERIFY(db().Execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values"
                                            "(3,0,'丙',2,1),(1,0,'甲',2,1),(2,0,'乙',2,1),(4,1,'丁',2,1)")));
        // PostgreSQL writes an updated row as a new version, usually at another place in the
        // table. A select without an order would then tend to return rows 1 and 2 after the
        // others.
        QVERIFY(db().Execute(QStringLiteral("update model set ShowType=0 where ID=1")));
        QVERIFY(db().Execute(QStringLiteral("update model set NodeName='甲' where ID=2")));
        view->LoadModuleTree();
        g_nMayDesign = mayDesign;
        QList<int> order;
        for (const CStaticBtn *button : std::as_const(view->NodeButtons))
            order << button->NodeId;
        // The first button has id 0, which none of the inserted rows has. The extra parentheses
        // keep the commas of the list from being read as separate macro arguments.
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4}));
    }

    // A damaged archive shows nothing and is reported.
    void damagedArchiveShowsNothing()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        QStringList reported;
        // The sink refers to a local list, so it may not outlive this test; cleanup replaces it
        // with an empty one.
        SetErrorSink([&reported](const QString &text) { reported << text; });
        // Written straight into the table, because SavePanel would store a well-formed archive.
        QVERIFY(ExecuteBound(db(), QStringLiteral("insert into Navigate(NavigateName,Navigate) values(?,?)"),
                             {QStringLiteral("坏"), QByteArray("not an archive at all")}));
        frame->NavigateName() = QStringLiteral("坏");
        view->LoadNavigatePanel();
        QVERIFY(view->PanelItems.isEmpty());
        // The view stays in panel mode with nothing in it instead of falling back to the module
        // tree.
        QCOMPARE(view->ViewMode, 1);
        QVERIFY(!reported.isEmpty());
    }

    // Buttons placed with "导航控件" armed take pages 1 and 2; a text item then lies on page 0.
    void placingGivesPages()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        auto frm = designer();
        CTransView *v = frm->View();
        QVERIFY(frm->TriggerCommand(CTransView::ID_BUTTON_TOOL));
        v->OnLButtonDown(QPoint(10, 10));
        // Placing an item disarms the tool, so the tool has to be chosen again for each further
        // item, as the next lines do.
        QCOMPARE(v->ArmedTool, -1);
        frm->TriggerCommand(CTransView::ID_BUTTON_TOOL);
        v->OnLButtonDown(QPoint(10, 60));
        frm->TriggerCommand(CTransView::ID_TEXT_TOOL);
        v->OnLButtonDown(QPoint(200, 10));
        QCOMPARE(v->Items.size(), 3);
        QCOMPARE(NavItemPage(v->Items[0]), 1);
        QCOMPARE(NavItemPage(v->Items[1]), 2);
        QCOMPARE(GetNavItemKind(v->Items[2]), kNavText);
        QCOMPARE(NavItemPage(v->Items[2]), 0);
        // A new text gets its top left corner where the click was and a size of 30x20.
        QCOMPARE(v->Items[2]->geometry(), QRect(200, 10, 30, 20));
        QCOMPARE(qobject_cast<QPushButton *>(v->Items[1])->text(), QStringLiteral("导航索引"));
        // A click on an item selects it; a click on a button shows its page.
        v->OnLButtonDown(QPoint(20, 70));
        QCOMPARE(v->Selected.data(), v->Items[1]);
        QCOMPARE(v->DesignPage, 2);
        // The text lies on page 0 and the second button has just switched the designer to page 2.
        QVERIFY(v->Items[2]->isHidden());
    }

    // Two designers open the same panel and one saves: the other's save does not store over it in
    // silence. He is asked; 取消 stores nothing, 否 opens the stored panel again, and his next save
    // stores over that one.
    void secondDesignerIsToldOfTheFirstSave()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        ScriptedPrompt prompt;
        auto first = designer();
        first->View()->OnCommand(CTransView::ID_BUTTON_TOOL);
        first->View()->OnLButtonDown(QPoint(10, 10));
        prompt.dialogs.enqueue([](QObject *d) {
            d->findChild<QLineEdit *>(QStringLiteral("1010"))->setText(QStringLiteral("共用面板"));
            d->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return static_cast<QDialog *>(d)->result();
        });
        QVERIFY(first->View()->OnSavePanel());
        const int id = first->View()->PanelId;
        // Built by hand, because designer() would open a new panel, while this one has to load the
        // stored row.
        auto second = std::make_unique<CTransFrm>(view.get());
        second->setAttribute(Qt::WA_DeleteOnClose, false);
        second->show();
        second->View()->LoadPanelById(id);
        QCOMPARE(second->View()->Items.size(), 1);

        second->View()->OnCommand(CTransView::ID_TEXT_TOOL);
        second->View()->OnLButtonDown(QPoint(200, 10));
        // From here on the stored panel is newer than what the first designer loaded, and that is
        // what his next save has to notice.
        QVERIFY(second->View()->OnSavePanel());
        QCOMPARE(prompt.texts().last(), QStringLiteral("保存成功!"));

        first->View()->OnCommand(CTransView::ID_TEXT_TOOL);
        first->View()->OnLButtonDown(QPoint(300, 10));
        first->View()->OnCommand(CTransView::ID_TEXT_TOOL);
        first->View()->OnLButtonDown(QPoint(400, 10));
        QCOMPARE(first->View()->Items.size(), 3);
        // The answer is queued before the save that asks for it. After 取消 the row still holds two
        // items, the button and the other designer's text, and the first designer keeps his three,
        // so nothing of his work is lost.
        prompt.answers.enqueue(platform::IDCANCEL);
        QVERIFY(!first->View()->OnSavePanel());
        QCOMPARE(prompt.texts().last(), DesignChangedQuestion());
        QCOMPARE(ReadPanelById(id).root->Children.size(), size_t(2));
        QCOMPARE(first->View()->Items.size(), 3);

        // With 否 the save also returns false, as nothing is stored. The reload replaces his three
        // items with the two stored ones, so his two unsaved texts are gone.
        prompt.answers.enqueue(platform::IDNO);
        QVERIFY(!first->View()->OnSavePanel());
        QCOMPARE(first->View()->Items.size(), 2);
        first->View()->OnCommand(CTransView::ID_TEXT_TOOL);
        first->View()->OnLButtonDown(QPoint(300, 10));
        // No answer is queued, because after the reload his copy is up to date and the question
        // must not come again. The row then has 2 + 1 = 3 items.
        QVERIFY(first->View()->OnSavePanel());
        QCOMPARE(prompt.texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(ReadPanelById(id).root->Children.size(), size_t(3));
        QCOMPARE(navigateRows(db()), 1);
    }

    // Dragging inside a selected item moves it, its corner handle sizes it; the panel is sized
    // from its bottom-right handle and the canvas follows.
    void draggingMovesAndSizes()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        auto frm = designer();
        CTransView *v = frm->View();
        v->OnCommand(CTransView::ID_PICTURE_TOOL);
        v->OnLButtonDown(QPoint(100, 100));
        QWidget *picture = v->Items[0];
        // The first press only selects the picture. Dragging starts with the next press, which
        // falls inside an item already selected.
        v->OnLButtonDown(QPoint(120, 120));
        QCOMPARE(v->Selected.data(), picture);
        v->OnLButtonDown(QPoint(130, 130));
        v->OnMouseMove(QPoint(160, 170), true);
        v->OnLButtonUp(QPoint(160, 170));
        // The pointer went from (130, 130) to (160, 170), a move of (30, 40), which takes the
        // picture from (100, 100) to (130, 140) and leaves its size at 80x80.
        QCOMPARE(picture->geometry(), QRect(130, 140, 80, 80));
        // The handles lie just outside the item, so the point is taken 3 pixels beyond the corner.
        // QRect's bottomRight is the last pixel inside, here (209, 219), which gives (212, 222).
        // Hit code 2 is the bottom right handle.
        const QPoint corner = picture->geometry().bottomRight() + QPoint(3, 3);
        QCOMPARE(v->Tracker.HitTest(corner), 2);
        v->OnLButtonDown(corner);
        v->OnMouseMove(corner + QPoint(20, -10), true);
        v->OnLButtonUp(corner + QPoint(20, -10));
        // Dragging the corner by (20, -10) changes only the size: 80 + 20 = 100 wide and 80 - 10 =
        // 70 high.
        QCOMPARE(picture->geometry(), QRect(130, 140, 100, 70));

        v->OnLButtonDown(QPoint(500, 350)); // the panel itself
        QCOMPARE(v->Selected.data(), static_cast<QWidget *>(v->PanelWindow));
        const QPoint handle(CNavigateDlg::kTemplateWidth + 3, CNavigateDlg::kTemplateHeight + 3);
        v->OnLButtonDown(handle);
        v->OnMouseMove(handle + QPoint(400, 300), true);
        v->OnLButtonUp(handle + QPoint(400, 300));
        // The panel grew by (400, 300) from its template size to 1000x700, with its corner still
        // at (0, 0). The canvas has to leave at least 50 pixels beyond it, so that the handle
        // stays within reach.
        QCOMPARE(v->PanelWindow->geometry(), QRect(0, 0, 1000, 700));
        QVERIFY(v->Canvas()->width() >= 1050 && v->Canvas()->height() >= 750);
        QCOMPARE(v->BuildRoot()->Width, 1000);
    }

    // Even spacing keeps the first at the smallest edge and lays the others out nearest first.
    void evenSpacing_data()
    {
        QTest::addColumn<QList<QRect>>("rects");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QList<QRect>>("expected");
        // The span is 0 to 240 and the widths add up to 120, so the two gaps are (240 - 120) / 2 =
        // 60. The middle one moves to 0 + 40 + 60 = 100. Results come back in the order of the
        // input, not sorted by position.
        QTest::newRow("across") << QList<QRect>{{0, 0, 40, 10}, {200, 0, 40, 10}, {50, 0, 40, 10}} << true
                                << QList<QRect>{{0, 0, 40, 10}, {200, 0, 40, 10}, {100, 0, 40, 10}};
        // By position the heights are 30, 20 and 10 within a span of 100, so each gap is (100 -
        // 60) / 2 = 20. The second starts at 30 + 20 = 50 and the last stays at 50 + 20 + 20 = 90.
        // Spacing equal gaps, not equal distances between tops, is what the mixed heights test.
        QTest::newRow("down, mixed heights") << QList<QRect>{{0, 90, 5, 10}, {0, 0, 5, 30}, {0, 40, 5, 20}} << false
                                             << QList<QRect>{{0, 90, 5, 10}, {0, 0, 5, 30}, {0, 50, 5, 20}};
        // With two items both are the outer ones, so there is nothing between them to move.
        QTest::newRow("two stay") << QList<QRect>{{0, 0, 40, 10}, {300, 0, 40, 10}} << true
                                  << QList<QRect>{{0, 0, 40, 10}, {300, 0, 40, 10}};
    }
    void evenSpacing()
    {
        QFETCH(QList<QRect>, rects);
        QFETCH(bool, horizontal);
        QFETCH(QList<QRect>, expected);
        QCOMPARE(CTransView::EvenSpacing(rects, horizontal), expected);
    }

    // Ctrl-clicked items align to the one clicked last; one selected item changes nothing.
    void alignmentWorksOnTheCtrlSelection()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        auto frm = designer();
        CTransView *v = frm->View();
        for (const QPoint &p : {QPoint(10, 10), QPoint(60, 100), QPoint(130, 200)}) {
            v->OnCommand(CTransView::ID_TEXT_TOOL);
            v->OnLButtonDown(p);
        }
        // The direct calls to OnLButtonDown carry no modifier keys, so the view has to remember
        // Ctrl from this event until the release below.
        QTest::keyPress(v, Qt::Key_Control);
        v->OnLButtonDown(QPoint(65, 105));
        QCOMPARE(v->Selection.size(), 1);
        v->OnCommand(CTransView::ID_ALIGN_LEFT);
        QCOMPARE(v->Items[1]->pos(), QPoint(60, 100));
        // An alignment that can't be done leaves the selection as it was, so the next two clicks
        // add to it. The successful one further down clears it.
        QCOMPARE(v->Selection.size(), 1);
        v->OnLButtonDown(QPoint(15, 15));
        v->OnLButtonDown(QPoint(135, 205));
        QTest::keyRelease(v, Qt::Key_Control);
        QCOMPARE(v->Selection.size(), 3);
        v->OnCommand(CTransView::ID_ALIGN_LEFT);
        // The item at x = 130 was clicked last, so the others take over its left edge. Only x
        // changes; the tops stay at 10, 100 and 200.
        QCOMPARE(v->Items[0]->pos(), QPoint(130, 10));
        QCOMPARE(v->Items[1]->pos(), QPoint(130, 100));
        QCOMPARE(v->Items[2]->pos(), QPoint(130, 200));
        QVERIFY(v->Selection.isEmpty());
    }

    // The name of a new panel: empty and taken names are refused; Cancel on a new panel stores
    // nothing.
    void newPanelName()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        QVERIFY(store(*panel(300, 200, 1), QStringLiteral("已有")) > 0);
        ScriptedPrompt prompt;
        auto frm = designer();
        CTransView *v = frm->View();
        // The dialog stays open after a refusal, which lets one script try both names in turn.
        // Returning 0 then ends it as cancelled, and the save must report false.
        prompt.dialogs.enqueue([](QObject *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("1010"));
            auto *ok = d->findChild<QPushButton *>(QStringLiteral("1"));
            edit->setText(QString());
            ok->click();
            edit->setText(QStringLiteral("已有"));
            ok->click();
            return 0; // then cancelled
        });
        QVERIFY(!v->OnSavePanel());
        QCOMPARE(prompt.texts(), QStringList({"面板名称不能为空", "已有同名的面板,请换一个名称"}));
        // The one row is the panel stored at the start of the test.
        QCOMPARE(navigateRows(db()), 1);
        QCOMPARE(v->PanelId, -1);
    }

    // The page list: an every-page text item opens on the empty entry; choosing a button's entry
    // stores its page and caption. The node list holds the window nodes only, as "name-id".
    void itemDialogs()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        // Two nodes have type 2, the window type the node list offers; the nodes of type 0 and 4
        // are there to be left out.
        for (const QString &sql : {QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(2,0,'入库单',2)"),
                                   QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(3,0,'出库单',2)"),
                                   QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(4,0,'仓库',0)"),
                                   QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType) values(5,2,'报表',4)")})
            QVERIFY(db().Execute(sql));
        ScriptedPrompt prompt;
        auto frm = designer();
        CTransView *v = frm->View();
        for (int tool : {int(CTransView::ID_BUTTON_TOOL), int(CTransView::ID_BUTTON_TOOL),
                         int(CTransView::ID_TEXT_TOOL), int(CTransView::ID_PICTURE_TOOL)}) {
            v->OnCommand(tool);
            v->OnLButtonDown(QPoint(10 + 110 * int(v->Items.size()), 10));
        }
        qobject_cast<QPushButton *>(v->Items[1])->setText(QStringLiteral("库存"));
        auto *label = qobject_cast<CStaticCh *>(v->Items[2]);
        label->m_nPage = -1;
        QStringList pages;
        // Neither a valid index nor -1, which a combo box gives for no selection, so a script that
        // never ran can't look like a result.
        int preselected = -2;
        prompt.dialogs.enqueue([&](QObject *d) {
            auto *list = d->findChild<QComboBox *>(QStringLiteral("1002"));
            for (int i = 0; i < list->count(); ++i)
                pages << list->itemText(i);
            preselected = list->currentIndex();
            // Entry 0 is the empty one and the buttons follow in page order, so entry 2 is the
            // second button, renamed to 库存 above.
            list->setCurrentIndex(2);
            d->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return static_cast<QDialog *>(d)->result();
        });
        v->Selected = label;
        v->OnCommand(CTransView::ID_PROPERTIES);
        QCOMPARE(pages, QStringList({"", "导航索引", "库存"}));
        QCOMPARE(preselected, 0);
        QCOMPARE(label->m_nPage, 2);
        QCOMPARE(label->m_strName, QStringLiteral("库存"));

        QStringList nodes;
        prompt.dialogs.enqueue([&](QObject *d) {
            auto *list = d->findChild<QComboBox *>(QStringLiteral("1004"));
            for (int i = 0; i < list->count(); ++i)
                nodes << list->itemText(i);
            preselected = list->currentIndex();
            list->setCurrentIndex(1);
            d->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return static_cast<QDialog *>(d)->result();
        });
        v->Selected = v->Items[3];
        v->OnCommand(CTransView::ID_PROPERTIES);
        QCOMPARE(nodes, QStringList({"", "入库单-2", "出库单-3"}));
        QCOMPARE(preselected, 0);
        // This is the form from which a click on the picture takes the node id behind the last
        // dash.
        QCOMPARE(qobject_cast<CTransparentStatic *>(v->Items[3])->TargetNode, QStringLiteral("入库单-2"));

        // A button's font and colour from the choosers go into its caption font at once.
        QFont chosen(QStringLiteral("黑体"));
        chosen.setPixelSize(20);
        chosen.setWeight(QFont::Bold);
        chosen.setUnderline(true);
        // One press on the font button asks for the font and then the colour, so both answers have
        // to be queued before the dialog opens.
        prompt.fonts.enqueue(chosen);
        prompt.colours.enqueue(QColor(255, 0, 0));
        prompt.dialogs.enqueue([](QObject *d) {
            d->findChild<QPushButton *>(QStringLiteral("1001"))->click();
            return 0; // cancelled: the font stays
        });
        v->Selected = v->Items[0];
        v->OnCommand(CTransView::ID_PROPERTIES);
        const CSerialFont &font = qobject_cast<COwnerButton *>(v->Items[0])->CaptionFont();
        QCOMPARE(font.GetLogFont().FaceName(), QStringLiteral("黑体"));
        // 20 pixels become -20 in the LOGFONT, bold becomes 700, and red becomes 0x0000FF because
        // the colour keeps red in its lowest byte.
        QCOMPARE(font.GetLogFont().lfHeight, -20);
        QCOMPARE(font.GetLogFont().lfWeight, 700);
        QCOMPARE(int(font.GetLogFont().lfUnderline), 1);
        QCOMPARE(font.GetColor(), 0x0000FF);
    }

    // The panel list: the refusals without a selection, and a delete that asks first.
    void panelList()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        const int id = store(*panel(300, 200, 1), QStringLiteral("甲面板"));
        QVERIFY(id > 0);
        ScriptedPrompt prompt;
        CNavigateSet list(frame->DataGateway().Shared(), view.get());
        // Called directly, since the dialog is never shown modally here; this fills the list.
        list.OnInitDialog();
        QCOMPARE(list.List()->topLevelItemCount(), 1);
        QCOMPARE(list.List()->topLevelItem(0)->text(1), QStringLiteral("甲面板"));
        QVERIFY(!list.OnRemoteEdit());
        QVERIFY(!list.OnLocalEdit());
        list.OnDelete();
        QCOMPARE(prompt.texts(), QStringList({"请选定要编辑的面板", "请选定要编辑的面板", "请选定要删除的面板"}));
        // Drops the three refusals, so that the next comparison sees only the question asked by
        // the delete.
        prompt.boxes.clear();
        list.List()->setCurrentItem(list.List()->topLevelItem(0));
        prompt.answers.enqueue(platform::IDNO);
        list.OnDelete();
        QCOMPARE(prompt.texts(), QStringList({"你真的要删除当前选定的面板吗"}));
        QCOMPARE(navigateRows(db()), 1);
        prompt.answers.enqueue(platform::IDYES);
        // After a yes both the row and its list entry must be gone, so the list needs no
        // reopening.
        list.OnDelete();
        QCOMPARE(navigateRows(db()), 0);
        QCOMPARE(list.List()->topLevelItemCount(), 0);
    }

    // A chosen picture replaces the background in one step; a file that is no picture changes
    // nothing.
    void viewBackground()
    {
        QVERIFY(openSystem(QStringLiteral("sqlite")));
        // The temporary home starts without this directory, and opening the target for writing
        // would fail.
        QVERIFY(QDir(home->path()).mkpath(QStringLiteral("Res")));
        const QString target = home->file(QStringLiteral("Res/background.jpg"));
        const QByteArray old = pngBytes(Qt::white);
        QFile oldFile(target);
        QVERIFY(oldFile.open(QIODevice::WriteOnly));
        oldFile.write(old);
        oldFile.close();
        const QString text = home->file(QStringLiteral("note.txt"));
        const QString picture = home->file(QStringLiteral("new.png"));
        for (const auto &[path, bytes] : {std::pair{text, QByteArray("no picture")},
                                          std::pair{picture, pngBytes(Qt::green, 40)}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is closed, and its data written out, when f goes out of scope at the end of
            // the pass.
            f.write(bytes);
        }
        ScriptedPrompt prompt;
        prompt.fileNames.enqueue(text);
        QVERIFY(!ReplaceViewBackground(view.get()));
        QFile check(target);
        QVERIFY(check.open(QIODevice::ReadOnly));
        // Compared byte by byte, so a background that was rewritten, emptied or removed by the
        // refused file would be noticed.
        QCOMPARE(check.readAll(), old);
        // Closed before the next attempt, because Windows doesn't let a file be replaced while it
        // is open like this.
        check.close();
        prompt.fileNames.enqueue(picture);
        QVERIFY(ReplaceViewBackground(view.get()));
        view->ReloadBackground();
        QCOMPARE(view->BackgroundLoaded, 1);
        // The old background was 24 pixels square, so 40x40 proves that the new picture was
        // loaded.
        QCOMPARE(view->Background.size(), QSize(40, 40));
    }
};

QTEST_MAIN(TestNavigationPanel)
#include "tst_navigationpanel.moc"
