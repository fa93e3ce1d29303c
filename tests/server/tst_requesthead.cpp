// The head of a request frame read before the rest: token, code and the archive's length, from a
// plain body and from a compressed one of which only the start is expanded (the body is left as it
// came); a body that is no request has none.
#include "data/CLzariCodec.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/RequestCode.h"
#include "server/core/RequestHead.h"

#include <QTest>

class TestRequestHead : public QObject {
    Q_OBJECT

private slots:
    void plainAndCompressed()
    {
        CSendData request;
        request.Token = 123456;
        request.Command = REQ_QUERY;
        request.Sql = QString(100000, u'a');
        const QByteArray archive = ObjectToBytes(request);
        for (const bool compressed : {false, true}) {
            QByteArray body = compressed ? CLzariCodec::CompressBytes(archive) : archive;
            const QByteArray sent = body;
            const std::optional<RequestHead> head = ReadRequestHead(PacketHeader{int(body.size()), compressed ? 1 : 0}, body);
            QVERIFY(head);
            QCOMPARE(head->token, 123456);
            QCOMPARE(head->command, int(REQ_QUERY));
            QCOMPARE(head->archiveLength, qint64(archive.size()));
            QCOMPARE(body, sent);
        }
    }

    void noRequestHasNoHead()
    {
        QByteArray reply = ObjectToBytes(CGetData());
        QVERIFY(!ReadRequestHead(PacketHeader{int(reply.size()), 0}, reply));
        QByteArray garbage(200, '\x5a');
        QVERIFY(!ReadRequestHead(PacketHeader{200, 0}, garbage));
        QVERIFY(!ReadRequestHead(PacketHeader{200, 1}, garbage));
        QByteArray shortBody("\x01\x02", 2);
        QVERIFY(!ReadRequestHead(PacketHeader{2, 1}, shortBody));
    }
};

QTEST_GUILESS_MAIN(TestRequestHead)
#include "tst_requesthead.moc"
