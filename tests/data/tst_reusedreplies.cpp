// The replies the in-process data service gives again: each only under its own stamp, policy and
// key, and what is kept stays within its bound of bytes.
#include "data/CSendData.h"
#include "data/ReusedReplies.h"
#include "platform/db/AccessPolicy.h"

#include <QTest>

namespace {

CGetData replyOf(const QString &text, qsizetype bufferBytes = 0)
{
    CGetData reply;
    reply.Status = 1;
    reply.DataXml = text;
    if (bufferBytes > 0)
        reply.Buffers.push_back(std::make_unique<CBuffer>(QByteArray(bufferBytes, 'x')));
    return reply;
}

} // namespace

class TestReusedReplies : public QObject {
    Q_OBJECT

private slots:
    // A reply is given again only for its key, under its stamp and to its policy; a copy each
    // time, its buffers included.
    void givenAgainOnlyAsKept()
    {
        ReusedReplies kept;
        const auto policy = std::make_shared<const adodb::AccessPolicy>();
        CSendData request;
        request.BinaryAsBuffers = 1;
        const QString key = ReusedReplies::KeyOf(request, QStringLiteral("select 1"));
        kept.Keep(key, nullptr, QStringLiteral("s1"), replyOf(QStringLiteral("<a/>"), 10));
        const auto again = kept.Find(key, nullptr, QStringLiteral("s1"));
        QVERIFY(again);
        QCOMPARE(again->DataXml, QStringLiteral("<a/>"));
        QCOMPARE(int(again->Buffers.size()), 1);
        QVERIFY(!kept.Find(key, nullptr, QStringLiteral("s2")));
        QVERIFY(!kept.Find(key, policy.get(), QStringLiteral("s1")));
        request.BinaryAsBuffers = 0;
        QVERIFY(!kept.Find(ReusedReplies::KeyOf(request, QStringLiteral("select 1")), nullptr, QStringLiteral("s1")));
        QVERIFY(!kept.Find(ReusedReplies::KeyOf(request, QStringLiteral("select 2")), nullptr, QStringLiteral("s1")));
    }

    // What is kept stays within 32 MB: a reply larger than that is not kept, and one that would
    // pass the bound starts the kept replies again.
    void keptWithinTheBound()
    {
        ReusedReplies kept;
        constexpr qsizetype kMb = 1024 * 1024;
        kept.Keep(QStringLiteral("big"), nullptr, QStringLiteral("s"), replyOf({}, 33 * kMb));
        QVERIFY(!kept.Find(QStringLiteral("big"), nullptr, QStringLiteral("s")));
        kept.Keep(QStringLiteral("a"), nullptr, QStringLiteral("s"), replyOf({}, 20 * kMb));
        kept.Keep(QStringLiteral("a"), nullptr, QStringLiteral("s"), replyOf({}, 20 * kMb));
        QVERIFY(kept.Find(QStringLiteral("a"), nullptr, QStringLiteral("s")));
        kept.Keep(QStringLiteral("b"), nullptr, QStringLiteral("s"), replyOf({}, 20 * kMb));
        QVERIFY(!kept.Find(QStringLiteral("a"), nullptr, QStringLiteral("s")));
        QVERIFY(kept.Find(QStringLiteral("b"), nullptr, QStringLiteral("s")));
    }
};

QTEST_GUILESS_MAIN(TestReusedReplies)
#include "tst_reusedreplies.moc"
