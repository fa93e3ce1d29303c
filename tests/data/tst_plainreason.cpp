// The plain reason of a database's refusal, as a box leads with it: the field it concerns and
// what was wrong, in the user's words, read from the text the data service passes on (code,
// source, description, statement) of both engines and of the program's own value readers.
#include "data/PlainReason.h"

#include <QTest>

namespace {

// The text FormatDbErrorText makes of a description and a statement.
QString engineText(const QString &description, const QString &sql = QStringLiteral("INSERT INTO T (A)"))
{
    return QStringLiteral("CADORecordset Error\n\tCode = 80004005\n\tCode meaning = Unspecified error\n\t"
                          "Source = ADODB.Recordset\n\tDescription = %1\n\tSQL=%2")
        .arg(description, sql);
}

} // namespace

class TestPlainReason : public QObject {
    Q_OBJECT

private slots:
    void plainReason_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("plain");
        QTest::newRow("not a number") << "CREDIT: 'abc' is not a number." << "字段CREDIT:值“abc”不是数字";
        QTest::newRow("not a date") << "DAY: 'soon' is not a date." << "字段DAY:值“soon”不是日期";
        QTest::newRow("out of range") << "QTY: 1e999 is out of range: a number column holds values from about"
                                      << "字段QTY:值1e999超出了数字的范围";
        QTest::newRow("sqlite not null") << "NOT NULL constraint failed: Goods.NAME" << "字段NAME必须填写";
        QTest::newRow("postgres not null")
            << "null value in column \"name\" of relation \"goods\" violates not-null constraint" << "字段name必须填写";
        QTest::newRow("sqlite unique") << "UNIQUE constraint failed: Goods.ID" << "字段ID的值与已有的记录重复";
        QTest::newRow("postgres unique") << "duplicate key value violates unique constraint \"goods_pkey\""
                                         << "关键字段的值与已有的记录重复(约束goods_pkey)";
        QTest::newRow("too long") << "value too long for type character varying(20)" << "文字太长:这个字段最多20个字符";
        QTest::newRow("postgres integer") << "invalid input syntax for type integer: \"x1\"" << "值“x1”不是整数";
        QTest::newRow("no such table") << "no such table: Goodz" << "数据表Goodz不存在";
        QTest::newRow("unknown") << "disk I/O error" << "disk I/O error";
    }
    void plainReason()
    {
        QFETCH(QString, description);
        QFETCH(QString, plain);
        QCOMPARE(PlainDbReason(engineText(description)), plain);
        const QString box = PlainReasonFirst(engineText(description));
        QVERIFY2(box.startsWith(plain + QStringLiteral("\r\n")), qPrintable(box));
        QVERIFY(box.endsWith(engineText(description)));
    }

    // What a message says before the engine's text stays first, the plain reason after it.
    void leadOfTheMessageStaysFirst()
    {
        const QString message = QStringLiteral("列表\"CITY\"的语句执行失败: ") + engineText(QStringLiteral("no such table: C"));
        QVERIFY2(PlainReasonFirst(message).startsWith(QStringLiteral("列表\"CITY\"的语句执行失败: 数据表C不存在\r\n")),
                 qPrintable(PlainReasonFirst(message)));
    }

    // A message that holds no refusal of an engine is the reason itself.
    void plainMessageStaysAsItIs()
    {
        const QString message = QStringLiteral("记录已不存在或已被他人修改");
        QCOMPARE(PlainDbReason(message), QString());
        QCOMPARE(PlainReasonFirst(message), message);
    }
};

QTEST_GUILESS_MAIN(TestPlainReason)
#include "tst_plainreason.moc"
