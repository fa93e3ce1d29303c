/*
 * Pins the exact texts produced by the number-to-Chinese conversions and by the pinyin initials.
 * Each conversion has a table of inputs and expected strings that its test function compares one
 * row at a time. The functions are called with a string alone, so the rows need no setup and do
 * not depend on their order.
 */
#include "platform/TextConvert.h"
#include "foundation/ChineseText.h"

#include <QTest>

class TestChineseText : public QObject {
    Q_OBJECT
private slots:
    void money_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        // Whole amounts end in 整, while amounts with a dime or cent part do not.
        QTest::newRow("cheque") << "2345.67" << "贰仟叁佰肆拾伍元陆角柒分";
        QTest::newRow("negative") << "-12" << "负壹拾贰元整";
        QTest::newRow("separators") << "2,345" << "贰仟叁佰肆拾伍元整";
        QTest::newRow("inner zeros") << "2001" << "贰仟零壹元整";
        QTest::newRow("cents only") << "10.05" << "壹拾元伍分";
        QTest::newRow("dimes only") << "12.50" << "壹拾贰元伍角";
        QTest::newRow("ten thousand ten") << "10010" << "壹万零壹拾元整";
        QTest::newRow("ten thousand one hundred") << "10100" << "壹万壹佰元整";
        // Bad input is reported in the returned text itself, so a caller gets a sentence where it
        // expects an amount.
        QTest::newRow("letters") << "12a" << "输入的字符串不能含有非数字字符！";
        QTest::newRow("two points") << "1.2.3" << "输入的小写数字串中本能超个1个小数点'.'";
        // The sign is handled apart from the digits: 负 stands before whatever the rest gives, even
        // an error text or nothing.
        QTest::newRow("two points negative") << "-1.2.3" << "负输入的小写数字串中本能超个1个小数点'.'";
        QTest::newRow("12 digits") << "123456789012" << "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元整";
        QTest::newRow("13 digits") << "1234567890123" << "对不起，目前只具有处理小数点前最多13位数的能力！";
        QTest::newRow("minus alone") << "-" << "负";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "  7  " << "柒元整";
        // Decimals after the second are cut off, not rounded: 1.239 gives 1.23.
        QTest::newRow("third decimal dropped") << "1.239" << "壹元贰角叁分";
        // A group of zeros adds nothing.
        QTest::newRow("half") << "0.5" << "伍角";
        QTest::newRow("hundred million") << "100000000" << "壹亿元整";
        QTest::newRow("zero") << "0" << "零元整";
        // The digits fall into groups of four, 1, 0001 and 0000. The middle group's leading zeros
        // give one 零, and the last group adds nothing.
        QTest::newRow("zero group between") << "100010000" << "壹亿零壹万元整";
    }
    void money()
    {
        QFETCH(QString, amount);
        QFETCH(QString, text);
        QCOMPARE(ToChineseMoneyText(amount), text);
    }

    void capitalDigits_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        // Digits are converted one by one without place units, so 10 becomes 壹零 and not 壹拾. An
        // unsupported character empties the whole result.
        QTest::newRow("negative fraction") << "-10.5" << "负壹零点伍";
        QTest::newRow("letter") << "1a" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("chinese") << "1中" << "";
        QTest::newRow("all digits") << "0123456789" << "零壹贰叁肆伍陆柒捌玖";
    }
    void capitalDigits()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QCOMPARE(ToChineseCapitalDigits(input), text);
    }

    void lowerDigits_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        // Zero stays the plain digit 0 here, and a sign is refused, unlike in the capital form.
        QTest::newRow("date") << "2024.05" << "二0二四点0五";
        QTest::newRow("sign") << "-1" << "";
        QTest::newRow("empty") << "" << "";
    }
    void lowerDigits()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QCOMPARE(ToChineseDigits(input), text);
    }

    void pinyin_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("mixed") << "中国ab1" << "ZGab1";
        // I, U and V are absent because no pinyin syllable starts with them.
        QTest::newRow("all letters") << "啊八才的饿发个好就看了吗你哦平去人是他我想有在"
                                     << "ABCDEFGHJKLMNOPQRSTWXYZ";
        QTest::newRow("punctuation kept") << "张三, 李四!" << "ZS, LS!";
        QTest::newRow("outside ranges") << "①" << "";
    }
    void pinyin()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QCOMPARE(GetPinyinInitials(input), text);
    }

    void pinyinGaps()
    {
        // 0xC2E8 lies between the L and M ranges, 0xD189 between X and Y: no letter.
        QCOMPARE(GetPinyinInitials(fromGbk(QByteArray("\xC2\xE8"))), QString());
        QCOMPARE(GetPinyinInitials(fromGbk(QByteArray("\xD1\x89"))), QString());
        // These neighbours fix the edges: 0xC2E7 still gives L and 0xC2EB already gives M, so the
        // gap lies within 0xC2E8 to 0xC2EA.
        QCOMPARE(GetPinyinInitials(fromGbk(QByteArray("\xC2\xE7"))), QStringLiteral("L"));
        QCOMPARE(GetPinyinInitials(fromGbk(QByteArray("\xC2\xEB"))), QStringLiteral("M"));
    }
};

QTEST_GUILESS_MAIN(TestChineseText)
#include "tst_chinesetext.moc"
