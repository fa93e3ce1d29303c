/*
 * Checks how a combo box is refilled with the child windows of a parent ID. A handler installed by
 * the test stands in for the data service: it records the SQL and answers with the status and XML
 * of the current data row. The list must then hold a blank entry followed by "name-ID" entries in
 * record order.
 */
#include "shell/ChildWindowCombo.h"
#include "foundation/QueryRequest.h"

#include <QComboBox>
#include <QTest>

class TestChildWindowCombo : public QObject {
    Q_OBJECT
private slots:
    // The handler in fills captures locals by reference and must go before they do.
    // withoutRequestPath also relies on no handler being left over.
    void cleanup() { SetQueryRequestHandler(nullptr); }

    void fills_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("dataXml");
        QTest::addColumn<QStringList>("items");
        const QString head = "<DATA><FIELD><COL TYPE=\"3\" ATTR=\"0\">ID</COL>"
                             "<COL TYPE=\"202\" ATTR=\"0\">NODENAME</COL></FIELD>";
        // Record 13 has an empty name and is skipped, so three records give two entries after the
        // blank one.
        QTest::newRow("windows")
            << 1
            << head + "<ROW><ID>12</ID><NODENAME>出库单</NODENAME></ROW>"
                      "<ROW><ID>13</ID><NODENAME></NODENAME></ROW>"
                      "<ROW><ID>14</ID><NODENAME>入库单</NODENAME></ROW></DATA>"
            << QStringList{"", "出库单-12", "入库单-14"};
        QTest::newRow("lower-case column names")
            << 1 << "<DATA><ROW><id>3</id><nodename>a</nodename></ROW></DATA>"
            << QStringList{"", "a-3"};
        QTest::newRow("none") << 1 << head + "</DATA>" << QStringList{""};
        // The reply carries a usable record, yet status 0 keeps it out of the list.
        QTest::newRow("failed") << 0 << head + "<ROW><ID>1</ID><NODENAME>x</NODENAME></ROW></DATA>"
                                << QStringList{""};
    }
    void fills()
    {
        QFETCH(int, status);
        QFETCH(QString, dataXml);
        QFETCH(QStringList, items);
        QString sent;
        SetQueryRequestHandler([&](const QString &sql, int, QueryReply *reply) {
            sent = sql;
            reply->Status = status;
            reply->DataXml = dataXml;
            return true;
        });
        QComboBox box;
        // Old entries show that filling replaces the list instead of adding to it.
        box.addItems({"old", "older"});
        FillChildWindowCombo(&box, 7);
        QCOMPARE(sent, QStringLiteral("select ID,NodeName from Model where NodeType=3 and ParentID=7"));
        QStringList got;
        for (int i = 0; i < box.count(); ++i)
            got.append(box.itemText(i));
        QCOMPARE(got, items);
    }

    void withoutRequestPath()
    {
        QComboBox box;
        FillChildWindowCombo(&box, 1);
        // With no handler to answer, the blank entry is still added.
        QCOMPARE(box.count(), 1);
    }
};

QTEST_MAIN(TestChildWindowCombo)
#include "tst_childwindowcombo.moc"
