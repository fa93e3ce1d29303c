/*
 * Checks the conversions that take a number from the start of a text, and the conversion to and
 * from GBK. Each number test runs once per row of its data table. Parsing stops at the first
 * character that cannot continue the number, text without a number gives 0, and integers out of
 * range stop at the nearest limit.
 */
#include "platform/TextConvert.h"

#include <QTest>

#include <limits>

class TestTextConvert : public QObject {
    Q_OBJECT
private slots:
    void leadingInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("digits then letters") << "3588abc" << 3588;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("blanks and sign") << "  -42x" << -42;
        QTest::newRow("plus") << "+7" << 7;
        QTest::newRow("overflow saturates") << "99999999999" << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
        // would have a wider type.
        QTest::newRow("underflow saturates") << "-99999999999" << int(-2147483647 - 1);
    }
    void leadingInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(LeadingInt(text), value);
    }

    void leadingInt64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("past 32 bits") << " 13800138000x" << Q_INT64_C(13800138000);
        QTest::newRow("below 32 bits") << "-2147483649" << Q_INT64_C(-2147483649);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        // The magnitude is one more than the largest positive value, so building the number as a
        // positive first and negating it would overflow.
        QTest::newRow("lowest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        QTest::newRow("overflow saturates") << "99999999999999999999" << std::numeric_limits<qint64>::max();
        QTest::newRow("underflow saturates") << "-9223372036854775809" << std::numeric_limits<qint64>::min();
        QTest::newRow("none") << "-x" << Q_INT64_C(0);
    }
    void leadingInt64()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(LeadingInt64(text), value);
    }

    void leadingDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("fraction") << "12.5kg" << 12.5;
        QTest::newRow("exponent") << " -1.5e3x" << -1500.0;
        // An e without digits after it is not an exponent, so only the 2 counts.
        QTest::newRow("dangling exponent") << "2e" << 2.0;
        QTest::newRow("point only") << "." << 0.0;
        QTest::newRow("leading point") << ".25" << 0.25;
    }
    void leadingDouble()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(LeadingDouble(text), value);
    }

    void gbkRoundTrip()
    {
        const QString text = QStringLiteral("中国ab1管理员");
        const QByteArray bytes = toGbk(text);
        // Two characters take two bytes each. The bytes are checked on their own because a round
        // trip alone would also succeed with another encoding, such as UTF-8.
        QCOMPARE(bytes.left(4), QByteArray("\xD6\xD0\xB9\xFA"));
        QCOMPARE(fromGbk(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestTextConvert)
#include "tst_textconvert.moc"
