// The behaviour list panel of the property dialogs: loading a list document into rows, the add,
// edit and delete buttons, and writing the rows back (empty text for no rows, row order kept,
// EXPRESSIONPAR as the host says, pre-checks always at moment 9).
#include "controls/CEditListCtrl.h"
#include "designer/BehaviourListPanel.h"
#include "foundation/XmlItems.h"

#include <QPushButton>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(BehaviourKind)

namespace {

BehaviourListPanel *makePanel(BehaviourKind kind, bool writeExpressionPar = true)
{
    return new BehaviourListPanel(kind, QStringLiteral("1001"),
                                  {QStringLiteral("1002"), QStringLiteral("增加")},
                                  {QStringLiteral("1003"), QStringLiteral("修改")},
                                  {QStringLiteral("1004"), QStringLiteral("删除")}, nullptr,
                                  writeExpressionPar);
}

QStringList attributeNames(const XmlItem &item)
{
    QStringList names;
    for (const QXmlStreamAttribute &a : item.attributes)
        names << a.name().toString();
    return names;
}

} // namespace

class TestBehaviourLists : public QObject {
    Q_OBJECT

private slots:
    // Each kind's document loads into its columns; deleting every row (by the button, on the
    // selected row) writes the empty text, and reopening that shows an empty list.
    void allRowsDeletedGivesEmptyText_data()
    {
        QTest::addColumn<BehaviourKind>("kind");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("firstRow");
        QTest::newRow("messages")
            << BehaviourKind::MsgQueue
            << R"(<Contents><ITEM ACCEPT="Edit1" SENDCON="1" MESSAGETYPE="3" MESSAGEPAR="?a">?b&gt;0</ITEM><ITEM ACCEPT="x"/></Contents>)"
            << QStringList{"Edit1", "1", "3", "?a", "?b>0"};
        QTest::newRow("action messages")
            << BehaviourKind::ActionMsgQueue
            << R"(<Contents><ITEM ACCEPT="Grid1" SENDCON="2" MESSAGETYPE="6">p</ITEM><ITEM/></Contents>)"
            << QStringList{"Grid1", "2", "6", "p"};
        QTest::newRow("pre-checks")
            << BehaviourKind::VerifyList
            << R"(<Contents><ITEM NAME="n" TIME="9" TIPTYPE="0" TIPCONDITION="2" TIPCONTENTS="t" ENGINE="1">select 1</ITEM><ITEM/></Contents>)"
            << QStringList{"n", "select 1", "0", "2", "t", "1"};
        QTest::newRow("calculations, attribute missing")
            << BehaviourKind::CalcList
            << R"(<Contents><ITEM NAME="c" ENGINE="0">1+1</ITEM><ITEM/></Contents>)"
            << QStringList{"c", "", "0", "1+1"};
    }
    void allRowsDeletedGivesEmptyText()
    {
        QFETCH(BehaviourKind, kind);
        QFETCH(QString, document);
        QFETCH(QStringList, firstRow);
        std::unique_ptr<BehaviourListPanel> panel(makePanel(kind));
        panel->Load(document);
        QCOMPARE(panel->RowCount(), 2);
        QCOMPARE(panel->Row(0), firstRow);
        QCOMPARE(panel->List()->columnCount(), firstRow.size());
        auto *remove = panel->findChild<QPushButton *>(QStringLiteral("1004"));
        QCOMPARE(remove->text(), QStringLiteral("删除"));
        // Without a selection mark nothing is deleted.
        panel->List()->setCurrentCell(-1, -1);
        remove->click();
        QCOMPARE(panel->RowCount(), 2);
        for (int i = 0; i < 2; ++i) {
            panel->List()->setCurrentCell(0, 0);
            remove->click();
        }
        QCOMPARE(panel->RowCount(), 0);
        QCOMPARE(panel->Text(), QString());
        std::unique_ptr<BehaviourListPanel> reopened(makePanel(kind));
        reopened->Load(document);
        reopened->Load(panel->Text());
        QCOMPARE(reopened->RowCount(), 0);
    }

    // A text that is no document, or has no root, loads as an empty list and writes back empty.
    void unreadableTextLoadsEmpty_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("not XML") << "Edit1;1;3";
        QTest::newRow("no root") << "<?xml version=\"1.0\"?>";
        QTest::newRow("broken") << "<Contents><ITEM ACCEPT=\"a\"></Contents>";
    }
    void unreadableTextLoadsEmpty()
    {
        QFETCH(QString, document);
        std::unique_ptr<BehaviourListPanel> panel(makePanel(BehaviourKind::MsgQueue));
        panel->AppendRow({"old", "0", "0", "", ""});
        panel->Load(document);
        QCOMPARE(panel->RowCount(), 0);
        QCOMPARE(panel->Text(), QString());
    }

    // A stored EXPRESSIONPAR is written empty on every row, or left out, as the host says; the
    // condition stays and the attributes come in their order.
    void expressionParEmptiedOrLeftOut_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QStringList>("names");
        const QStringList base{"ACCEPT", "SENDCON", "MESSAGETYPE", "MESSAGEPAR"};
        QTest::newRow("emptied") << true << (base + QStringList{"EXPRESSIONPAR"});
        QTest::newRow("left out") << false << base;
    }
    void expressionParEmptiedOrLeftOut()
    {
        QFETCH(bool, write);
        QFETCH(QStringList, names);
        std::unique_ptr<BehaviourListPanel> panel(makePanel(BehaviourKind::MsgQueue, write));
        panel->Load(QStringLiteral(
            R"(<Contents><ITEM EXPRESSIONPAR="x+1" MESSAGEPAR="p1" ACCEPT="a" SENDCON="1" MESSAGETYPE="2">?a&lt;&gt;0</ITEM>)"
            R"(<ITEM ACCEPT="b" SENDCON="0" MESSAGETYPE="5" MESSAGEPAR="p2" EXPRESSIONPAR="y"/></Contents>)"));
        QList<XmlItem> items;
        QVERIFY(ReadXmlItems(panel->Text(), &items));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].text, QStringLiteral("?a<>0"));
        QCOMPARE(items[1].text, QString());
        for (const XmlItem &item : items) {
            QCOMPARE(attributeNames(item), names);
            QCOMPARE(item.attribute(QStringLiteral("EXPRESSIONPAR")), QString());
        }
        QCOMPARE(items[0].attribute(QStringLiteral("MESSAGEPAR")), QStringLiteral("p1"));
    }

    // Writing keeps the row order; adding appends at the end (the editor starts with empty
    // texts and -1 codes); editing overwrites the selected row, its codes handed over as leading
    // integers. Texts needing escapes and line breaks come back unchanged.
    void rowOrderKept()
    {
        std::unique_ptr<BehaviourListPanel> panel(makePanel(BehaviourKind::CalcList));
        panel->Load(QStringLiteral(
            R"(<Contents><ITEM NAME="one" RESULT="r1" ENGINE="0">a</ITEM>)"
            R"(<ITEM NAME="two" RESULT="r2" ENGINE="1x">b</ITEM>)"
            R"(<ITEM NAME="three" RESULT="r3" ENGINE="2">c</ITEM></Contents>)"));
        QList<QStringList> seen;
        QStringList answer;
        panel->SetEntryEditor([&](QStringList *cells) {
            seen << *cells;
            *cells = answer;
            return true;
        });
        answer = QStringList{"four", "r4", "1", "x<y && \"q\"\r\nz"};
        panel->findChild<QPushButton *>(QStringLiteral("1002"))->click();
        QCOMPARE(seen.last(), (QStringList{"", "", "-1", ""}));
        panel->List()->setCurrentCell(1, 2);
        answer = QStringList{"two'", "r2", "0", "b2"};
        panel->findChild<QPushButton *>(QStringLiteral("1003"))->click();
        QCOMPARE(seen.last(), (QStringList{"two", "r2", "1", "b"}));
        // An editor that is cancelled changes nothing.
        panel->SetEntryEditor([](QStringList *cells) {
            cells->clear();
            return false;
        });
        panel->findChild<QPushButton *>(QStringLiteral("1003"))->click();
        panel->findChild<QPushButton *>(QStringLiteral("1002"))->click();

        QList<XmlItem> items;
        QVERIFY(ReadXmlItems(panel->Text(), &items));
        QStringList names, texts;
        for (const XmlItem &item : items) {
            names << item.attribute(QStringLiteral("NAME"));
            texts << item.text;
            QCOMPARE(attributeNames(item), (QStringList{"NAME", "RESULT", "ENGINE"}));
        }
        QCOMPARE(names, (QStringList{"one", "two'", "three", "four"}));
        QCOMPARE(texts, (QStringList{"a", "b2", "c", "x<y && \"q\"\r\nz"}));
        std::unique_ptr<BehaviourListPanel> reopened(makePanel(BehaviourKind::CalcList));
        reopened->Load(panel->Text());
        QCOMPARE(reopened->Text(), panel->Text());
    }

    // A pre-check is written with TIME "9" whatever moment it was stored or edited with (the
    // editor showing "保存前"); an unreadable code cell is written as it stands.
    void preCheckTimeIsNine()
    {
        std::unique_ptr<BehaviourListPanel> panel(makePanel(BehaviourKind::VerifyList));
        panel->Load(QStringLiteral(
            R"(<Contents><ITEM NAME="saved" TIME="1" TIPTYPE="1" TIPCONDITION="0" TIPCONTENTS="t" ENGINE="0">?a</ITEM></Contents>)"));
        panel->SetEntryEditor([](QStringList *cells) {
            *cells = QStringList{"added", "select 1", "0", "abc", "p", "1"};
            return true;
        });
        panel->OnAdd();
        QList<XmlItem> items;
        QVERIFY(ReadXmlItems(panel->Text(), &items));
        QCOMPARE(items.size(), 2);
        for (const XmlItem &item : items) {
            QCOMPARE(item.attribute(QStringLiteral("TIME")), QStringLiteral("9"));
            QCOMPARE(attributeNames(item), (QStringList{"NAME", "TIME", "TIPTYPE", "TIPCONDITION",
                                                        "TIPCONTENTS", "ENGINE"}));
        }
        QCOMPARE(items[0].text, QStringLiteral("?a"));
        QCOMPARE(items[1].attribute(QStringLiteral("TIPCONDITION")), QStringLiteral("abc"));
    }
};

QTEST_MAIN(TestBehaviourLists)
#include "tst_behaviourlists.moc"
