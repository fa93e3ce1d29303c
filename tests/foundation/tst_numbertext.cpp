/*
 * Pins down the exact results of the number, byte and message helpers declared in NumberText. The
 * table-driven slots hand one input per row to a helper and compare the whole result, so a change
 * in rounding, sign or trailing zeros fails under the name of its row. The byte conversion and
 * message box slots are written out step by step, because they also check who frees a buffer and
 * how many boxes appear. ScriptedPrompt stands in for the user there and gives the queued answers
 * in order.
 */
#include "foundation/NumberText.h"
#include "tests/common/ScriptedPrompt.h"

#include <QTest>

#include <cmath>
#include <limits>

// Qt Test pairs a slot with its rows by name: formatDecimal runs once for each row of
// formatDecimal_data. Renaming only one of the two leaves QFETCH without columns to read.
class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void formatDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << 3.14159 << 2 << "3.14";
        QTest::newRow("zero") << 3.14159 << 0 << "3";
        // The rows accept 0 and 15 decimals as given; 16 and -1 lie just outside, and both give
        // two decimals instead of an error or a clamped count.
        QTest::newRow("sixteen falls back to two") << 1.5 << 16 << "1.50";
        QTest::newRow("negative falls back to two") << 1.5 << -1 << "1.50";
        QTest::newRow("fifteen") << 0.1 << 15 << "0.100000000000000";
        QTest::newRow("six") << -2.0 << 6 << "-2.000000";
        QTest::newRow("large") << 1e20 << 1 << "100000000000000000000.0";
    }
    void formatDecimal()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(FormatDecimal(value, decimals), text);
    }

    void formatWholeDecimal_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // This is 2^53 + 1, which no double holds: a detour through double would print
        // 9007199254740992.000000.
        QTest::newRow("past a double") << Q_INT64_C(9007199254740993) << 6 << "9007199254740993.000000";
        // The lowest qint64 has no positive counterpart, so a formatter that negates first and
        // prints the digits afterwards would overflow here.
        QTest::newRow("lowest, no decimals") << std::numeric_limits<qint64>::min() << 0
                                             << "-9223372036854775808";
        QTest::newRow("sixteen falls back to two") << Q_INT64_C(5) << 16 << "5.00";
    }
    void formatWholeDecimal()
    {
        QFETCH(qint64, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(FormatWholeDecimal(value, decimals), text);
    }

    // A number text with its decimals by its own digits, never through a double.
    void formatDecimalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("past 2^53") << "9007199254740993.000000" << 2 << "9007199254740993.00";
        // As a double 2.675 lies slightly below the half and would round to 2.67; rounding the
        // written digits gives 2.68.
        QTest::newRow("half up") << "2.675" << 2 << "2.68";
        // A half moves away from zero on the negative side too: -0.125 becomes -0.13, not -0.12.
        QTest::newRow("negative half") << "-0.125" << 2 << "-0.13";
        QTest::newRow("carry") << "99.995" << 2 << "100.00";
        QTest::newRow("padded") << "368.5" << 6 << "368.500000";
        QTest::newRow("whole") << "12" << 0 << "12";
        QTest::newRow("no whole part") << ".5" << 1 << "0.5";
        QTest::newRow("leading zeros") << "007.10" << 1 << "7.1";
        // Empty text stays empty and does not turn into 0.00, so a missing value remains
        // distinguishable from zero.
        QTest::newRow("NULL") << "" << 2 << "";
        QTest::newRow("engine text") << "Infinity" << 2 << "Infinity";
        QTest::newRow("no number") << "12abc" << 2 << "12abc";
        QTest::newRow("exponent") << "1.5e3" << 1 << "1500.0";
        QTest::newRow("decimals out of range") << "1.005" << 20 << "1.01";
    }

    void formatDecimalText()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, formatted);
        QCOMPARE(FormatDecimalText(text, decimals), formatted);
    }

    void doubleToStr_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole keeps point") << 100.0 << 10 << "100.";
        QTest::newRow("fraction") << 0.5 << 10 << "0.5";
        // The count here means significant digits, not decimals: three digits of 3.14159 are 3.14,
        // and three of 123456 are 1.23e+05.
        QTest::newRow("rounded") << 3.14159 << 3 << "3.14";
        QTest::newRow("exponent") << 1e20 << 10 << "1.e+20";
        QTest::newRow("exponent fraction") << 123456.0 << 3 << "1.23e+05";
        QTest::newRow("small") << 0.00001 << 10 << "1.e-05";
        QTest::newRow("negative") << -2.5 << 10 << "-2.5";
    }
    void doubleToStr()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, text);
        QCOMPARE(DoubleToStr(value, digits), text);
    }

    void wholeNumberText_data()
    {
        QTest::addColumn<qint64>("value");
        for (const qint64 value : {qint64(0), qint64(7), qint64(-7), qint64(10), qint64(-100), qint64(123456789),
                                   qint64(2147483648LL), std::numeric_limits<qint64>::max(),
                                   std::numeric_limits<qint64>::min()})
            QTest::addRow("%lld", static_cast<long long>(value)) << value;
    }

    void wholeNumberText()
    {
        QFETCH(qint64, value);
        QCOMPARE(WholeNumberText(value), QString::number(value));
    }

    // The shortest fixed text that reads back as the same double, for the sheets' number cells.
    void shortestDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 7.0 << QStringLiteral("7");
        QTest::newRow("negative whole") << -42.0 << QStringLiteral("-42");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        // The sign has to be checked in the text, since -0.0 and 0.0 compare equal as numbers.
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("-0");
        QTest::newRow("phone number") << 13800138000.0 << QStringLiteral("13800138000");
        QTest::newRow("tenth") << 0.1 << QStringLiteral("0.1");
        QTest::newRow("small") << 0.0000001 << QStringLiteral("0.0000001");
        QTest::newRow("negative fraction") << -1.25 << QStringLiteral("-1.25");
        QTest::newRow("past 2^53") << 1e23 << QStringLiteral("100000000000000000000000");
        QTest::newRow("2^53") << 9007199254740992.0 << QStringLiteral("9007199254740992");
        QTest::newRow("2^53 - 1") << 9007199254740991.0 << QStringLiteral("9007199254740991");
        QTest::newRow("seventeen digits") << 0.30000000000000004 << QStringLiteral("0.30000000000000004");
        // The largest double is 1.7976931348623157e308: 17 digits followed by 292 zeros make the
        // 309 digits of its whole part.
        QTest::newRow("largest") << std::numeric_limits<double>::max()
                                 << QStringLiteral("17976931348623157") + QString(292, u'0');
        // The smallest positive double is shortest as 5e-324, so the 5 stands at the 324th
        // decimal, after 323 zeros.
        QTest::newRow("smallest") << std::numeric_limits<double>::denorm_min()
                                  << QStringLiteral("0.") + QString(323, u'0') + QStringLiteral("5");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QStringLiteral("inf");
    }
    void shortestDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ShortestDecimal(value), text);
        // Starting from "x" shows that the ASCII variant appends and leaves the bytes already in
        // the buffer alone.
        QByteArray appended("x");
        AppendShortestDecimalAscii(appended, value);
        QCOMPARE(appended, "x" + text.toLatin1());
        if (std::isfinite(value))
            QCOMPARE(text.toDouble(), value);
    }

    void integersAndFloat()
    {
        QCOMPARE(IntToStr(-12), QStringLiteral("-12"));
        QCOMPARE(LongToStr(2147483647L), QStringLiteral("2147483647"));
        QCOMPARE(ULongToStr(4294967295UL), QStringLiteral("4294967295"));
        // The float nearest to 0.1 is about 0.10000000149 once widened to double; ten significant
        // digits of that give 0.1000000015.
        QCOMPARE(FloatToStr(0.1f), QStringLiteral("0.1000000015"));
        QCOMPARE(FloatToStr(2.0f), QStringLiteral("2."));
    }

    void base64DecodedLength_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("length");
        // Only the character count goes in, so padding cannot be looked at: 24 gives 16 and 44
        // gives 32, the sizes that padded Base64 has for 16 and 32 bytes.
        QTest::newRow("4") << 4 << 2;
        QTest::newRow("8") << 8 << 5;
        QTest::newRow("24") << 24 << 16;
        QTest::newRow("44") << 44 << 32;
        QTest::newRow("90") << 90 << 67;
    }
    void base64DecodedLength()
    {
        QFETCH(int, n);
        QFETCH(int, length);
        QCOMPARE(Base64DecodedLength(n), length);
    }

    void multiByte()
    {
        int length = -1;
        char *bytes = ToMultiByte(QStringLiteral("中a"), &length);
        QCOMPARE(length, 5); // 3 converted bytes + 2 zero bytes
        // The literal is split because "a" is a hex digit and would otherwise join the \xD0
        // escape. The explicit size 5 keeps the two closing zero bytes in the comparison.
        QCOMPARE(QByteArray(bytes, 5), QByteArray("\xD6\xD0" "a\0\0", 5));
        QCOMPARE(FromMultiByte(bytes), QStringLiteral("中a"));
        // The caller owns the converted buffer and must free it with the array form of delete. A
        // null string yields nullptr, so the next call leaves nothing to free.
        delete[] bytes;
        QVERIFY(ToMultiByte(QString(), &length) == nullptr);
        QCOMPARE(FromMultiByte(nullptr), QString());
    }

    void showMessageModes()
    {
        ScriptedPrompt prompt;
        // Three answers serve four calls: mode 2 shows no box and consumes none. Mode 1 returns
        // true only for the yes answer here, while mode 0 returns false even after OK.
        prompt.answers << platform::IDYES << platform::IDNO << platform::IDOK;
        QVERIFY(ShowMessage(1, QStringLiteral("删除吗?")));
        QVERIFY(!ShowMessage(1, QStringLiteral("删除吗?")));
        QVERIFY(!ShowMessage(0, QStringLiteral("完成")));
        QVERIFY(!ShowMessage(2, QStringLiteral("不显示")));
        QCOMPARE(prompt.boxes.size(), 3);
        QCOMPARE(prompt.boxes[0].caption, QStringLiteral("提示"));
        // Only the button bits are compared; the mask keeps other style flags, such as an icon,
        // out of the check.
        QCOMPARE(prompt.boxes[0].style & platform::MB_TYPEMASK, unsigned(platform::MB_YESNO));
        QCOMPARE(prompt.boxes[2].style & platform::MB_TYPEMASK, unsigned(platform::MB_OK));
        QCOMPARE(prompt.boxes[2].text, QStringLiteral("完成"));
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
