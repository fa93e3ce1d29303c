// The data-collection grid in real panels of both hosts: rows added and deleted by commands, the
// table's text value and its round trip, cells written by editors and by MT_SET_LIST_ROW (blanks
// kept out of the stored form, open editors committed before the value is read), the check
// toggle, and the control rights that block editing, adding and deleting.
#include "controls/CSelfListCtrl.h"
#include "foundation/UserFunctionNode.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/HostedPanel.h"

#include <QTest>

Q_DECLARE_METATYPE(HostedPanel::Host)

namespace {

using Host = HostedPanel::Host;

// Columns: 序号 read-only, 品名 edit, 选 toggle, 单位 drop-down "个#箱#", 数量 edit.
std::unique_ptr<CDlgFile1> gridWindow(const QString &messages = QString())
{
    auto root = design::Window(QStringLiteral("W"), 600, 400);
    auto grid = design::Control(22, QStringLiteral("Lines"), QRect(10, 10, 500, 200));
    grid->Str2 = QStringLiteral(
        "<Data><COL FieldText=\"序号\" FieldWidth=\"40\" ColType=\"0\" SelStr=\"\"/>"
        "<COL FieldText=\"品名\" FieldWidth=\"120\" ColType=\"1\" SelStr=\"\"/>"
        "<COL FieldText=\"选\" FieldWidth=\"40\" ColType=\"2\" SelStr=\"\"/>"
        "<COL FieldText=\"单位\" FieldWidth=\"80\" ColType=\"3\" SelStr=\"个#箱 子#\"/>"
        "<COL FieldText=\"数量\" FieldWidth=\"60\" ColType=\"1\" SelStr=\"\"/></Data>");
    grid->Str3 = messages;
    root->Children.push_back(std::move(grid));
    root->Children.push_back(design::Control(3, QStringLiteral("E1"), QRect(10, 220, 120, 22)));
    root->Children.push_back(design::RichEdit(QStringLiteral("Log"), -1, QRect(150, 220, 120, 60)));
    return root;
}

void doubleClick(CSelfListCtrl *grid, int row, int column)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void click(CSelfListCtrl *grid, int row)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestCollectionGrid : public QObject, public PanelCase {
    Q_OBJECT

private slots:
    void init() { QVERIFY(startCase()); }
    void cleanup() { finishCase(); }

    void commandCodes_data()
    {
        QTest::addColumn<Host>("host");
        QTest::newRow("tab") << HostedPanel::Sheet;
        QTest::newRow("pop-up") << HostedPanel::Popup;
    }
    void commandCodes()
    {
        QFETCH(Host, host);
        HostedPanel panel(*db, host, *gridWindow());
        QVERIFY(panel.control<CSelfListCtrl>(QStringLiteral("Lines")));
        auto *grid = panel.control<CSelfListCtrl>(QStringLiteral("Lines"));
        QList<int> answered;
        for (int code = 2; code <= 94; ++code)
            if (code != MT_HIDE && code != 46 && code != 47 && code != 48
                && panel.send(code, QStringLiteral("Lines")) != 0)
                answered << code;
        // 56 has no value to write.
        QCOMPARE(answered, (QList<int>{10, 12, 13, 22, 31}));
        QCOMPARE(panel.send(MT_HIDE, QStringLiteral("Lines")), 1);
        // Delete answers 1 only when a row went.
        QCOMPARE(panel.send(MT_ADD, QStringLiteral("Lines")), 1);
        grid->setCurrentCell(0, 0);
        QCOMPARE(panel.send(MT_DELETE, QStringLiteral("Lines")), 1);
        QCOMPARE(panel.send(MT_DELETE, QStringLiteral("Lines")), 0);
    }

    void rowsAndValue()
    {
        HostedPanel panel(*db, HostedPanel::Sheet, *gridWindow());
        auto *grid = panel.control<CSelfListCtrl>(QStringLiteral("Lines"));
        // Two adds, delete the first, add: both rows read 2.
        panel.send(MT_ADD, QStringLiteral("Lines"));
        panel.send(MT_ADD, QStringLiteral("Lines"));
        grid->setCurrentCell(0, 0);
        QCOMPARE(panel.send(MT_DELETE, QStringLiteral("Lines")), 1);
        panel.send(MT_ADD, QStringLiteral("Lines"));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->CellText(0, 0), QStringLiteral("2"));
        QCOMPARE(grid->CellText(1, 0), QStringLiteral("2"));

        // Text typed with a blank keeps its cell when the value comes back; the drop-down left open
        // is committed when the value is read.
        doubleClick(grid, 0, 1);
        QVERIFY(grid->EditBox()->isVisible());
        grid->EditBox()->setText(QStringLiteral("红 苹果"));
        doubleClick(grid, 0, 2); // toggle
        doubleClick(grid, 1, 2);
        doubleClick(grid, 1, 2);
        doubleClick(grid, 0, 3); // drop-down with an option holding a blank
        QVERIFY(grid->DropDown()->isVisible());
        QCOMPARE(grid->DropDown()->count(), 2);
        grid->DropDown()->setCurrentIndex(1);
        const QString value = panel.value(QStringLiteral("Lines"));
        const QString nb = QString(QChar(0x00A0));
        QCOMPARE(value, QStringLiteral("2 红%1苹果 √ 箱%1子 \r\n2  ×  ").arg(nb));
        panel.setValue(QStringLiteral("Lines"), value);
        QCOMPARE(panel.value(QStringLiteral("Lines")), value);
        QCOMPARE(grid->CellText(0, 3), QStringLiteral("箱%1子").arg(nb));

        // 56 "E1@数量" writes E1's value into the current row's cell; "@..." and unknown names
        // write nothing.
        panel.setValue(QStringLiteral("E1"), QStringLiteral("5 kg"));
        click(grid, 1);
        QCOMPARE(panel.send(MT_SET_LIST_ROW, QStringLiteral("Lines"), QStringLiteral("E1@数量")), 1);
        QCOMPARE(grid->CellText(1, 4), QStringLiteral("5%1kg").arg(nb));
        QCOMPARE(panel.send(MT_SET_LIST_ROW, QStringLiteral("Lines"), QStringLiteral("@数量")), 0);
        QCOMPARE(panel.send(MT_SET_LIST_ROW, QStringLiteral("Lines"), QStringLiteral("Nobody@数量")), 0);
        QString cell;
        panel.send(MT_GET_VALUE, QStringLiteral("Lines"), QString(), &cell, QStringLiteral("数量"));
        QCOMPARE(cell, QStringLiteral("5%1kg").arg(nb));
    }

    void messagesOnRowChange()
    {
        const QString log = design::BehaviourList(
            {{{{"ACCEPT", "Log"}, {"SENDCON", "0"}, {"MESSAGETYPE", "14"}, {"MESSAGEPAR", "x"}}, ""}});
        HostedPanel panel(*db, HostedPanel::Popup, *gridWindow(log));
        auto *grid = panel.control<CSelfListCtrl>(QStringLiteral("Lines"));
        panel.setValue(QStringLiteral("Lines"), QStringLiteral("1 a\r\n2 b"));
        QCOMPARE(panel.value(QStringLiteral("Log")), QStringLiteral("x"));
        click(grid, 1);
        click(grid, 1); // the same row again: nothing
        QCOMPARE(panel.value(QStringLiteral("Log")), QStringLiteral("xx"));
    }

    // A collection window hands the grid's value to its opener when it has one.
    void collectedOnConfirm_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("rows") << "1 a" << "<Contents><Lines>1 a   </Lines><E1>x</E1><Log></Log></Contents>";
        QTest::newRow("empty") << "" << "<Contents><E1>x</E1><Log></Log></Contents>";
    }
    void collectedOnConfirm()
    {
        QFETCH(QString, value);
        QFETCH(QString, result);
        auto root = gridWindow();
        root->Int5 = 3;
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        panel.setValue(QStringLiteral("Lines"), value);
        panel.setValue(QStringLiteral("E1"), QStringLiteral("x"));
        MessageArgs ok;
        SendMessage(panel.window(), WM_DATACHANGE, MT_OK, LPARAM(&ok));
        QCOMPARE(panel.panel().ResultText, result);
    }

    // The window's control rights (CtrlSet) reach the grid as 46, 47 and 48 and block editing,
    // adding and deleting.
    void rightsBlock()
    {
        UserFunctionNode node;
        node.ID = 7;
        node.NodeType = 2;
        node.CtrlSet = QStringLiteral(
            R"(<Data><CTRL Name="Lines" ReadOnly="1" NoAdd="1" NoDelete="1"/></Data>)");
        mainWindow->rights.push_back(node);
        HostedPanel panel(*db, HostedPanel::Sheet, *gridWindow());
        auto *grid = panel.control<CSelfListCtrl>(QStringLiteral("Lines"));
        QVERIFY(grid->ROnly && grid->NoAdd && grid->NoDelete);
        QCOMPARE(panel.send(MT_ADD, QStringLiteral("Lines")), 0);
        panel.setValue(QStringLiteral("Lines"), QStringLiteral("1 a ×"));
        grid->setCurrentCell(0, 0);
        QCOMPARE(panel.send(MT_DELETE, QStringLiteral("Lines")), 0);
        doubleClick(grid, 0, 1);
        QVERIFY(!grid->EditBox()->isVisible());
        doubleClick(grid, 0, 2);
        panel.setValue(QStringLiteral("E1"), QStringLiteral("9"));
        QCOMPARE(panel.send(MT_SET_LIST_ROW, QStringLiteral("Lines"), QStringLiteral("E1@品名")), 0);
        QCOMPARE(panel.value(QStringLiteral("Lines")), QStringLiteral("1 a ×  "));
    }

    // A read-only grid takes no row and gives none up, and says why; one a right hid does
    // neither, without a word.
    void readOnlyOrHiddenKeepsItsRows_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("boxes");
        const QString readOnly = QStringLiteral("您的权限为只读,不允许编辑数据!");
        QTest::newRow("read-only") << QStringLiteral("ReadOnly") << QStringList{readOnly, readOnly};
        QTest::newRow("hidden") << QStringLiteral("Hide") << QStringList{};
    }
    void readOnlyOrHiddenKeepsItsRows()
    {
        QFETCH(QString, right);
        QFETCH(QStringList, boxes);
        UserFunctionNode node;
        node.ID = 7;
        node.NodeType = 2;
        node.CtrlSet = QStringLiteral(R"(<Data><CTRL Name="Lines" %1="1"/></Data>)").arg(right);
        mainWindow->rights.push_back(node);
        HostedPanel panel(*db, HostedPanel::Sheet, *gridWindow());
        auto *grid = panel.control<CSelfListCtrl>(QStringLiteral("Lines"));
        QVERIFY(grid);
        panel.setValue(QStringLiteral("Lines"), QStringLiteral("1 a ×"));
        grid->setCurrentCell(0, 0);
        prompt->boxes.clear();
        QCOMPARE(panel.send(MT_ADD, QStringLiteral("Lines")), 0);
        QCOMPARE(panel.send(MT_DELETE, QStringLiteral("Lines")), 0);
        QCOMPARE(prompt->texts(), boxes);
        QCOMPARE(grid->rowCount(), 1);
    }
};

QTEST_MAIN(TestCollectionGrid)
#include "tst_collectiongrid.moc"
