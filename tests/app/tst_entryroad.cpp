// From a designed window to data entry on the client's own road, stand-alone on SQLite: the
// administrator makes a child node of the window "订单" a data-collection window, sets it as the
// grid's add and edit window, and adds and edits an order through it; the grid shows each saved
// record and the table holds it. The grid of a window without these windows says so, and a data
// window pasted under "订单" can become a collection window too.
#include "app/ClientParts.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "tests/app/EntryRoad.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QTest>

namespace {

const QString kRoadDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");

} // namespace

class TestEntryRoad : public QObject {
    Q_OBJECT
    TempHome home;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;

private slots:
    void initTestCase()
    {
        QVERIFY(clientroad::PrepareProgramFolder(home, QStringLiteral("sys.dvi"), kRoadDb));
        const QString seeded = clientroad::SeedDatabase(kRoadDb, entryroad::OrdersSeed(false));
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY(frame);
    }

    // Before the road: the grid has no add or edit window yet, and its buttons say so instead
    // of opening an empty pop-up.
    void gridWithoutItsWindowsSaysSo()
    {
        CLumoView *view = entryroad::ShowOrdersNode(frame);
        QVERIFY(view);
        prompt->boxes.clear();
        int popups = 0;
        prompt->dialogs.enqueue([&](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            PanelEngine &panel = window->Panel();
            auto *grid = entryroad::Named<CGridCtrl>(panel.AllControls, QStringLiteral("Grid0"));
            if (!grid || !QTest::qWaitFor([grid] { return grid->GetRowCount() == 2; }, 30000))
                return int(QDialog::Rejected);
            grid->SetFocusCell(1, 1);
            // Any pop-up now would be a window that no design fills.
            prompt->dialogs.enqueue([&popups](QObject *) { ++popups; return int(QDialog::Rejected); });
            for (const char *button : {"Add", "Edit"})
                QTest::mouseClick(entryroad::Named<CWBButton>(panel.AllControls, QLatin1String(button)),
                                  Qt::LeftButton);
            prompt->dialogs.clear();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(view->FindNodeButton(entryroad::kOrdersWindow), Qt::LeftButton);
        QCOMPARE(popups, 0);
        QCOMPARE(prompt->texts(), (QStringList{QStringLiteral("没有设置新增窗口,无法增加数据!"),
                                               QStringLiteral("没有设置编辑窗口,无法修改数据!")}));
    }

    void addAndEditThroughTheDesignedWindow()
    {
        CLumoView *view = entryroad::ShowOrdersNode(frame);
        QVERIFY(view);
        QString failure;
        QVERIFY2(entryroad::MakeEntryWindow(frame, view, *prompt, &failure) > 0, qPrintable(failure));
        prompt->boxes.clear();
        const entryroad::OrderRoad road =
            entryroad::AddAndEditOrder(view, *prompt, QStringLiteral("entry-add-window.png"));
        entryroad::CheckOrderRoad(road, entryroad::Rows(kRoadDb, entryroad::StoredOrders()), *prompt);
    }

    // A data window copied and pasted onto a child node of "订单" keeps its type, as the paste
    // copies it; the designer there offers the data-collection type too, and the window saved
    // with it is one that the grid's window lists offer.
    void pastedWindowCanBecomeACollectionWindow()
    {
        CLumoView *view = entryroad::ShowOrdersNode(frame);
        QVERIFY(view);
        const int node = entryroad::InsertEntryNode(view, *prompt, QStringLiteral("订单查看"));
        QVERIFY(node > 0);
        prompt->boxes.clear();
        entryroad::ChooseNodeMenu(*prompt, view->FindNodeButton(entryroad::kOrdersWindow),
                                  QStringLiteral("复制项目"));
        entryroad::ChooseNodeMenu(*prompt, view->FindNodeButton(node), QStringLiteral("粘贴项目"));
        QTRY_COMPARE_WITH_TIMEOUT(prompt->texts(), QStringList{QStringLiteral("复制成功")}, 30000);
        QCOMPARE(view->FindNodeButton(node)->NodeType, 2);

        CDlgFrame *designer = clientroad::OpenWindowDesigner(frame, *prompt, node);
        QVERIFY(designer);
        CDlgView *canvas = designer->View();
        const QPoint client = canvas->CanvasRect(canvas->DesignedWindow()).topLeft();
        QTest::mouseClick(canvas->Overlay(), Qt::LeftButton, {}, client + QPoint(5, 5));
        QStringList offered;
        prompt->dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CDlgProperty *>(object);
            if (!dialog)
                return 0;
            auto *type = dialog->findChild<QComboBox *>(QString::fromLatin1(CDlgProperty::kWindowType));
            for (int i = 0; i < type->count(); ++i)
                offered << type->itemText(i);
            type->setCurrentIndex(type->findText(QStringLiteral("数据采集窗口")));
            dialog->findChild<QPushButton *>(QString::fromLatin1(CDlgProperty::kApply))->click();
            return dialog->result();
        });
        designer->CommandAction(ID_CONTROL_PROPERTIES)->trigger();
        QCOMPARE(offered, (QStringList{QStringLiteral("数据操作窗口"), QStringLiteral("隐藏操作窗口"),
                                       QStringLiteral("数据采集窗口")}));
        designer->SaveAction()->trigger();
        QCOMPARE(prompt->texts().last(), QStringLiteral("保存成功!"));
        designer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(view->FindNodeButton(node)->NodeType, 3);
        // What the grid's window lists ask for.
        QVERIFY(entryroad::Rows(kRoadDb, QStringLiteral("select ID,NodeName from Model where NodeType=3 and ParentID=2"))
                    .contains(QStringLiteral("%1|订单查看").arg(node)));
    }

    void cleanupTestCase()
    {
        if (frame)
            frame->close();
    }
};

QTEST_MAIN(TestEntryRoad)
#include "tst_entryroad.moc"
