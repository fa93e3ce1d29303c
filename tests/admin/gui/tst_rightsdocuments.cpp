// The two documents of the rights manager: the CtrlSet of a module's control rights (entries
// without a right left out, none at all giving empty text, attributes in a fixed order, a stored
// text read back whatever attributes it lacks) and the RightsDocument that saves one module row.
#include "admin/CtrlRights.h"
#include "admin/NodeRight.h"
#include "data/KeyValueItems.h"

#include <QTest>

// Each test compares plain text or values built in memory; no dialog or database is opened.
class TestRightsDocuments : public QObject {
    Q_OBJECT
private slots:
    void ctrlSetWrite_data()
    {
        QTest::addColumn<QList<CtrlRight>>("rights");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QList<CtrlRight>{} << QString();
        // A name alone does not keep an entry: with five zero flags and no data right it is
        // dropped, and no empty Data element is written.
        QTest::newRow("only cleared flags") << QList<CtrlRight>{{QStringLiteral("A"), 0, 0, 0, 0, 0, {}}} << QString();
        // A is dropped, B stays for its flags, and C stays for its data right alone, which becomes
        // the element's text while its flags are written as 0.
        QTest::newRow("flags and a data right")
            << QList<CtrlRight>{{QStringLiteral("A"), 0, 0, 0, 0, 0, {}},
                                {QStringLiteral("B"), 1, 0, 1, 0, 1, {}},
                                {QStringLiteral("C"), 0, 0, 0, 0, 0, QStringLiteral("Region like '华东%'")}}
            << QStringLiteral("<Data><CTRL Name=\"B\" ReadOnly=\"1\" NoAdd=\"0\" NoDelete=\"1\" Disabled=\"0\" "
                              "Hide=\"1\"></CTRL><CTRL Name=\"C\" ReadOnly=\"0\" NoAdd=\"0\" NoDelete=\"0\" "
                              "Disabled=\"0\" Hide=\"0\">Region like '华东%'</CTRL></Data>");
    }
    void ctrlSetWrite()
    {
        QFETCH(QList<CtrlRight>, rights);
        QFETCH(QString, text);
        QCOMPARE(WriteCtrlSet(rights), text);
        QList<CtrlRight> read;
        // Reading an empty text returns false, which the first two rows expect; read then stays
        // empty and is written back as empty text.
        QCOMPARE(ReadCtrlSet(text, &read), !text.isEmpty());
        // The texts are compared, not the lists, because a dropped entry such as A cannot come
        // back.
        QCOMPARE(WriteCtrlSet(read), text);
    }

    void ctrlSetRead()
    {
        QList<CtrlRight> read;
        QVERIFY(ReadCtrlSet(QStringLiteral("<Data><CTRL Name=\"G\" Hide=\"1\"/><CTRL Disabled=\"1\"/></Data>"), &read));
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].Name, QStringLiteral("G"));
        // The sum takes in the four flags that the element lacks, so they must read as 0 beside
        // Hide.
        QCOMPARE(read[0].Hide + read[0].ReadOnly + read[0].NoAdd + read[0].NoDelete + read[0].Disabled, 1);
        QCOMPARE(read[1].Name, QString());
        QCOMPARE(read[1].Disabled, 1);
        // read still holds the two entries from above, so the check after this shows that a failed
        // read also empties the list.
        QVERIFY(!ReadCtrlSet(QStringLiteral("<Data><CTRL"), &read));
        QVERIFY(read.isEmpty());
    }

    void rightsDocumentKeys()
    {
        NodeRight right;
        right.AutoID = 7;
        // 70000 does not fit in 16 bits: cut to them it would be 70000 - 65536 = 4464, the value
        // given to ParentID, so a shortened ID would show.
        right.ID = 70000;
        right.ParentID = 4464;
        right.NodeName = QStringLiteral("销售单");
        right.NodeType = 2;
        right.GroupName = QStringLiteral("新部门1");
        right.GroupLevel = QStringLiteral("000");
        right.NodeShow = 1;
        right.NoDelete = 1;
        right.CtrlSet = QStringLiteral("<Data/>");
        QStringList pairs;
        for (const auto &[key, value] : ReadKeyValueItems(RightsDocument(right), false))
            pairs << key + u'=' + value;
        // The list comparison fixes the order of the keys as well as their values. NOADD and
        // READONLY are expected as 0 though not set above, and AutoID has no pair.
        QCOMPARE(pairs, QStringList({QStringLiteral("CTRLSET=<Data/>"), QStringLiteral("NOADD=0"),
                                     QStringLiteral("NODELETE=1"), QStringLiteral("READONLY=0"),
                                     QStringLiteral("NODESHOW=1"), QStringLiteral("ID=70000"),
                                     QStringLiteral("PARENTID=4464"), QStringLiteral("GROUPNAME=新部门1"),
                                     QStringLiteral("GROUPLEVEL=000"), QStringLiteral("NODENAME=销售单"),
                                     QStringLiteral("NODETYPE=2")}));
    }
};

QTEST_MAIN(TestRightsDocuments)
#include "tst_rightsdocuments.moc"
