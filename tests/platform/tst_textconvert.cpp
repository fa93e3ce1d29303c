#include "platform/TextConvert.h"

#include <QTest>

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
        QTest::newRow("underflow saturates") << "-99999999999" << int(-2147483647 - 1);
    }
    void leadingInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(LeadingInt(text), value);
    }

    void leadingDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("fraction") << "12.5kg" << 12.5;
        QTest::newRow("exponent") << " -1.5e3x" << -1500.0;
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
        QCOMPARE(bytes.left(4), QByteArray("\xD6\xD0\xB9\xFA"));
        QCOMPARE(fromGbk(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestTextConvert)
#include "tst_textconvert.moc"
