// The characters every document the program writes leaves out: those XML 1.0 cannot carry. What is
// left reads back unchanged through a reader, so one odd character never stops a document.
#include "platform/XmlText.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

class TestXmlText : public QObject {
    Q_OBJECT
private slots:
    void carriable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString pair = QString::fromUtf16(u"\U0001F600");
        QTest::newRow("plain and Chinese") << QStringLiteral("客户 A") << QStringLiteral("客户 A");
        QTest::newRow("markup stays, the writer escapes it")
            << QStringLiteral("<img src=x onerror=\"a()\">&]]>") << QStringLiteral("<img src=x onerror=\"a()\">&]]>");
        QTest::newRow("tab, line feed, carriage return") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
        QTest::newRow("U+0001") << (QStringLiteral("a") + QChar(1) + u'b') << QStringLiteral("ab");
        QTest::newRow("vertical tab and form feed") << (QStringLiteral("a") + QChar(0x0b) + QChar(0x0c) + u'b') << QStringLiteral("ab");
        QTest::newRow("NUL") << (QStringLiteral("a") + QChar(0) + u'b') << QStringLiteral("ab");
        QTest::newRow("U+FFFE and U+FFFF") << (QStringLiteral("a") + QChar(0xfffe) + QChar(0xffff) + u'b') << QStringLiteral("ab");
        QTest::newRow("surrogate pair stays") << (u'a' + pair + u'b') << (u'a' + pair + u'b');
        QTest::newRow("lone high surrogate") << (QStringLiteral("a") + QChar(0xd800) + u'b') << QStringLiteral("ab");
        QTest::newRow("lone low surrogate") << (QStringLiteral("a") + QChar(0xdc00) + u'b') << QStringLiteral("ab");
        QTest::newRow("high surrogate at the end") << (QStringLiteral("a") + QChar(0xd83d)) << QStringLiteral("a");
        QTest::newRow("U+FFFD and U+E000 stay")
            << (QString(QChar(0xfffd)) + QChar(0xe000)) << (QString(QChar(0xfffd)) + QChar(0xe000));
        QTest::newRow("empty") << QString() << QString();
    }
    void carriable()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        bool changed = true;
        QCOMPARE(XmlCarriableText(text, &changed), kept);
        QCOMPARE(changed, kept != text);
        QCOMPARE(IsXmlCarriable(text), kept == text);
        // What is kept reads back as it is, in an element and in an attribute.
        QString document;
        QXmlStreamWriter writer(&document);
        writer.writeStartElement(QStringLiteral("R"));
        writer.writeAttribute(QStringLiteral("A"), kept);
        writer.writeCharacters(kept);
        writer.writeEndElement();
        QXmlStreamReader reader(document);
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.attributes().value(QStringLiteral("A")).toString(), kept);
        const QString read = reader.readElementText();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        // A bare carriage return in character data is read as a line feed.
        QCOMPARE(read, QString(kept).replace(u'\r', u'\n'));
    }
};

QTEST_GUILESS_MAIN(TestXmlText)
#include "tst_xmltext.moc"
