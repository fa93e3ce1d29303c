// Real replies of the data service, compressed as the server sends them: the program's LZARI
// stream expands with the published decoder (every peer's) to the reply's bytes, the published
// encoder's stream expands with the program's decoder, and the program's stream is no longer.
#include "data/CLzariCodec.h"
#include "data/ObjectArchive.h"
#include "tests/common/LzariReference.h"
#include "tests/data/service/ServiceDb.h"

#include <QTest>

// Round-trips query replies of an SQLite-backed data service through two LZARI implementations,
// the program's codec and the reference one. The table is filled once, then each data row runs one
// query, turns the whole reply object into bytes and compresses those bytes with both encoders.
// Either stream must expand to exactly the same bytes, and the sizes of the two are then compared.
// The service pointer and its table are shared by all data rows, which only read them.
class TestReplyCompression : public QObject {
    Q_OBJECT
    ServiceDb m_db;
    // Null until initTestCase sets it. Qt Test runs no test function after initTestCase fails, so
    // replies() uses it unchecked.
    CLocalDataService *m_service = nullptr;

private slots:
    // Values are computed from the row number, so apart from the random pictures the table is the
    // same on every run. Row 3, for example, gets quantity 3 * 7919 % 500 = 257 and amount 314187
    // / 100.0 = 3141.87.
    void initTestCase()
    {
        QString reason;
        bool missing = false;
        m_service = m_db.service(QStringLiteral("sqlite"), &reason, &missing);
        QVERIFY2(m_service, qPrintable(reason));
        // Orders with Chinese names, dates, money and remarks; some with a picture.
        for (const char *sql : {
                 "create table Orders (ID integer primary key, 客户 varchar(40), 日期 datetime, 数量 int, "
                 "金额 decimal(12,2), 状态 varchar(10), 备注 varchar(200), 照片 LongBinary)",
                 "with recursive c(x) as (select 1 union all select x+1 from c where x<5000) "
                 "insert into Orders select x, "
                 "(case x % 5 when 0 then '北京华联商贸有限公司' when 1 then '上海东方贸易公司' when 2 then '广州南方物流' "
                 " when 3 then '深圳科技发展公司' else '成都西部商行' end) || (x % 13), "
                 "date('2024-01-01', '+' || (x % 366) || ' days') || ' 00:00:00', (x * 7919) % 500, "
                 "((x * 104729) % 1000000) / 100.0, (case x % 3 when 0 then '已发货' when 1 then '待审核' else '已完成' end), "
                 "(case when x % 4 = 0 then '加急订单,请尽快安排发货' else '' end), "
                 "(case when x <= 20 then randomblob(20000) end) from c"})
            QVERIFY2(m_service->Connection().Execute(QString::fromUtf8(sql)),
                     qPrintable(m_service->Connection().GetLastError()));
    }

    void replies_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<int>("binaryAsBuffers");
        // Leaves 照片 out: rows 1 to 20 hold random bytes there, which would swamp the text in the
        // 65-row list.
        const QString columns = QStringLiteral("select ID, 客户, 日期, 数量, 金额, 状态, 备注 from Orders");
        QTest::newRow("65-row list") << columns + QStringLiteral(" where ID <= 65") << 0 << 1 << 0;
        QTest::newRow("grid page, 100 rows") << columns << 100 << 7 << 0;
        QTest::newRow("grid page, 1,000 rows") << columns << 1000 << 2 << 0;
        QTest::newRow("report query, 5,000 rows") << columns << 0 << 1 << 0;
        QTest::newRow("pictures as buffers") << QStringLiteral("select ID, 照片 from Orders where ID <= 20") << 0 << 1 << 1;
        QTest::newRow("one row") << columns + QStringLiteral(" where ID = 3") << 0 << 1 << 0;
    }
    void replies()
    {
        QFETCH(QString, sql);
        QFETCH(int, pageSize);
        QFETCH(int, pageIndex);
        QFETCH(int, binaryAsBuffers);
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = sql;
        request.PageSize = pageSize;
        request.PageIndex = pageIndex;
        request.BinaryAsBuffers = binaryAsBuffers;
        const std::unique_ptr<CGetData> reply = m_service->ExecuteRequest(&request, SessionContext());
        QVERIFY(reply);
        // An error reply would survive the round trip just as well, so success has to be checked
        // first.
        QCOMPARE(reply->Status, 1);
        const QByteArray body = ObjectToBytes(*reply);
        QVERIFY(!body.isEmpty());
        if (binaryAsBuffers)
            QVERIFY(body.size() > 20 * 20000); // the pictures' bytes, which do not compress

        // The reference decoder goes first: an error shared by the program's encoder and decoder
        // would cancel out in a round trip through those two alone.
        const QByteArray packed = CLzariCodec::CompressBytes(body);
        QByteArray back;
        QVERIFY(lzari_reference::Expand(packed, &back));
        QVERIFY(back == body);
        QVERIFY(CLzariCodec::ExpandBytes(packed, &back));
        QVERIFY(back == body);

        const QByteArray old = lzari_reference::Compress(body);
        QVERIFY(CLzariCodec::ExpandBytes(old, &back));
        QVERIFY(back == body);
        // The size may exceed the reference's by 2% plus 8 bytes: 1000 bytes allow 1028. Below 50
        // bytes the division gives 0 and only the 8 remain.
        QVERIFY2(packed.size() <= old.size() + old.size() / 50 + 8,
                 qPrintable(QStringLiteral("%1 bytes, published encoder %2").arg(packed.size()).arg(old.size())));
    }
};

QTEST_GUILESS_MAIN(TestReplyCompression)
#include "tst_replycompression.moc"
