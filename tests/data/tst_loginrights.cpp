// What of a login reply counts as the user's rights when the client logs in again: a module's
// rights, its control rights, the module tree and the design right do; a module's name does not. A
// session whose login came before a change of rights is told from one after it.
#include "data/CGetData.h"
#include "data/LoginRights.h"

#include <QTest>

namespace {

// A login reply of the seed's shape: 柜台 granted module 1 with the given row cells replaced.
CGetData loginReply(const QString &column = QString(), const QString &value = QString(),
                    const QString &mayDesign = QStringLiteral("0"))
{
    QStringList cells = {"<ID>1</ID>", "<PARENTID>0</PARENTID>", "<NODENAME>商品管理</NODENAME>",
                         "<NODETYPE>2</NODETYPE>", "<NODESHOW>1</NODESHOW>", "<READONLY>0</READONLY>",
                         "<NOADD>1</NOADD>", "<NODELETE>0</NODELETE>", "<CTRLSET></CTRLSET>",
                         "<SHOWTYPE>1</SHOWTYPE>"};
    for (QString &cell : cells)
        if (!column.isEmpty() && cell.startsWith(u'<' + column + u'>'))
            cell = QStringLiteral("<%1>%2</%1>").arg(column, value.toHtmlEscaped());
    CGetData reply;
    reply.Status = 1;
    reply.TotalsXml = QStringLiteral("<DATA><ITEM KEY=\"MAYDESIGN\">%1</ITEM><ITEM KEY=\"GROUPLEVEL\">001</ITEM>"
                                     "<ITEM KEY=\"LASTTIME\">2026-12-17 10:00:00</ITEM></DATA>")
                          .arg(mayDesign);
    reply.DataXml = QStringLiteral("<DATA><ROW>%1</ROW></DATA>").arg(cells.join(QString()));
    return reply;
}

} // namespace

class TestLoginRights : public QObject {
    Q_OBJECT

private slots:
    void changedRights_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("mayDesign");
        QTest::addColumn<bool>("changed");
        QTest::newRow("the same") << QString() << QString() << "0" << false;
        QTest::newRow("禁止删除") << "NODELETE" << "1" << "0" << true;
        QTest::newRow("内容只读") << "READONLY" << "1" << "0" << true;
        QTest::newRow("禁止增加 given back") << "NOADD" << "0" << "0" << true;
        QTest::newRow("a control right") << "CTRLSET" << "<Data><CTRL Name=\"Grid0\" Hide=\"1\"/></Data>" << "0"
                                         << true;
        QTest::newRow("another module") << "ID" << "2" << "0" << true;
        QTest::newRow("the design right") << QString() << QString() << "1" << true;
        QTest::newRow("the module renamed") << "NODENAME" << "货品管理" << "0" << false;
        QTest::newRow("opened another way") << "SHOWTYPE" << "0" << "0" << false;
        // The same rights from a server on another engine, which writes its bit columns so.
        QTest::newRow("禁止增加 written as true") << "NOADD" << "true" << "0" << false;
        QTest::newRow("禁止增加 written as -1") << "NOADD" << "-1" << "0" << false;
    }

    void changedRights()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, mayDesign);
        QFETCH(bool, changed);
        LoginRights rights;
        QVERIFY(!rights.Take(11, loginReply()));
        QCOMPARE(rights.Take(12, loginReply(column, value, mayDesign)), changed);
        // A request of the first session learns whether it was prepared under other rights.
        QCOMPARE(rights.ChangedSince(11), changed);
        QVERIFY(!rights.ChangedSince(12));
        // A session no login of this client made is no reason to refuse.
        QVERIFY(!rights.ChangedSince(99));
    }
};

QTEST_MAIN(TestLoginRights)
#include "tst_loginrights.moc"
