// The fast XML reader against QXmlStreamReader: a document it reads gives the same elements,
// attributes and texts as QXmlStreamReader reads; anything else stops it (so that the caller falls
// back to QXmlStreamReader, which reads it or refuses it).
#include "platform/XmlScanner.h"

#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The tokens as one text: "<name a=v>", "text", "</name>".
QStringList streamTokens(const QByteArray &document, bool *failed)
{
    QStringList tokens;
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // name() gives the local name without its prefix. That is enough here, because a
            // document with a prefixed element is a row the scanner must refuse and so never
            // reaches the comparison.
            QString token = u'<' + xml.name().toString();
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.namespaceUri().isEmpty() && a.prefix().isEmpty())
                    token += u' ' + a.name().toString() + u'=' + a.value().toString();
            tokens << token + u'>';
        } else if (xml.isEndElement()) {
            tokens << QStringLiteral("</%1>").arg(xml.name());
        } else if (xml.isCharacters() && !(xml.isWhitespace() && tokens.isEmpty())) {
            // Text that arrives in several pieces is joined into one token. The scanner's list is
            // not joined, so the scanner must itself give a run such as "&amp;&gt;" as a single
            // text to compare equal.
            if (!tokens.isEmpty() && !tokens.last().startsWith(u'<'))
                tokens.last() += xml.text();
            else
                tokens << xml.text().toString();
        }
    }
    *failed = xml.hasError();
    // On an error the tokens read before it are still returned, so the list means something only
    // when *failed is false.
    return tokens;
}

// The tokens from where xml stands to its end (or stop).
QStringList scannerTokens(XmlScanner &xml, bool *stopped, const QList<QByteArray> &attributes)
{
    QStringList tokens;
    // The loop ends on the first token that is neither a tag nor text. *stopped is written only
    // there, and it tells a stop from the normal end of the document.
    while (true) {
        const XmlScanner::Token token = xml.next();
        if (token == XmlScanner::StartElement) {
            QString text = u'<' + QString::fromUtf8(xml.name());
            // The scanner is asked for attributes by name, so they come out in the order of this
            // list, not of the document. A row to be compared must therefore write r before t, as
            // the stream reader keeps the document's order. A null answer counts as an absent
            // attribute.
            for (const QByteArray &name : attributes)
                if (!xml.attribute(name).isNull())
                    text += u' ' + QString::fromUtf8(name) + u'=' + xml.attribute(name);
            tokens << text + u'>';
        } else if (token == XmlScanner::EndElement) {
            tokens << QStringLiteral("</%1>").arg(QString::fromUtf8(xml.name()));
        } else if (token == XmlScanner::Characters) {
            tokens << xml.text();
        } else {
            *stopped = token == XmlScanner::Stopped;
            return tokens;
        }
    }
}

QStringList scannerTokens(const QByteArray &document, bool *stopped, const QList<QByteArray> &attributes)
{
    XmlScanner xml(document);
    return scannerTokens(xml, stopped, attributes);
}

} // namespace

// Qt Test calls each slot's _data function first and then runs the slot once per row, fetching the
// columns by name. The two slots without a _data function walk one scanner call by call instead,
// so the order of their lines matters.
class TestXmlScanner : public QObject {
    Q_OBJECT
private slots:
    void readsAsTheStreamReaderOrStops_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("reads");
        // What it reads.
        QTest::newRow("declaration and attributes") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" "
                                                                  "standalone=\"yes\"?>\n<a r=\"A1\" t='s'><v>7</v></a>")
                                                    << true;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<a>x</a>") << true;
        // The attribute reads as "<AB". U+1F600 needs two UTF-16 units, so the text also checks
        // that a reference above U+FFFF becomes a surrogate pair.
        QTest::newRow("references") << QByteArray("<a r=\"&lt;&#65;&#x42;\">&amp;&gt;&quot;&apos;&#x1F600;</a>") << true;
        // XML turns each line end into one line feed, and in an attribute each blank into a space:
        // the value is "x y z" and the text "1\n2\n3".
        QTest::newRow("line ends") << QByteArray("<a r=\"x\r\ny\tz\">1\r\n2\r3</a>") << true;
        // An empty element gives both a start and an end token, so "<b/>" is read as "<b>" and
        // "</b>".
        QTest::newRow("empty elements") << QByteArray("<a><b/><c r=\"1\" /></a>") << true;
        QTest::newRow("Chinese names and texts") << QByteArray("<内容><客户名称>甲 乙</客户名称></内容>") << true;
        // The xml prefix is bound by the XML namespace rules and needs no declaration, unlike x.
        QTest::newRow("declared prefixes") << QByteArray("<a xmlns:x=\"urn:x\" x:r=\"1\" xml:space=\"preserve\">t</a>")
                                           << true;
        QTest::newRow("blanks around the root") << QByteArray(" \n<a/>\n") << true;
        // What stops it.
        QTest::newRow("DOCTYPE") << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>") << false;
        // This row and the next three are well-formed XML: here a stop means only that the
        // construct is left to the stream reader.
        QTest::newRow("comment") << QByteArray("<a><!-- c --></a>") << false;
        QTest::newRow("CDATA") << QByteArray("<a><![CDATA[x]]></a>") << false;
        QTest::newRow("processing instruction") << QByteArray("<a><?pi x?></a>") << false;
        QTest::newRow("prefixed element") << QByteArray("<x:a xmlns:x=\"urn:x\"/>") << false;
        QTest::newRow("undeclared prefix") << QByteArray("<a x:r=\"1\"/>") << false;
        QTest::newRow("tags crossed") << QByteArray("<a><b></a></b>") << false;
        QTest::newRow("two roots") << QByteArray("<a/><b/>") << false;
        QTest::newRow("text outside the root") << QByteArray("<a/>x") << false;
        QTest::newRow("unclosed") << QByteArray("<a><b>") << false;
        QTest::newRow("control character") << QByteArray("<a>x\x01y</a>") << false;
        // 0xC3 opens a two-byte sequence, but 0x28 is "(" and not a continuation byte.
        QTest::newRow("invalid UTF-8") << QByteArray("<a>\xC3\x28</a>") << false;
        QTest::newRow("unknown reference") << QByteArray("<a>&nbsp;</a>") << false;
        // NUL is outside the characters XML 1.0 allows, even when written as a reference.
        QTest::newRow("reference to NUL") << QByteArray("<a>&#0;</a>") << false;
        QTest::newRow("CDATA end in text") << QByteArray("<a>x]]>y</a>") << false;
        QTest::newRow("duplicate attribute") << QByteArray("<a r=\"1\" r=\"2\"/>") << false;
        QTest::newRow("< in attribute") << QByteArray("<a r=\"<\"/>") << false;
        QTest::newRow("other encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><a/>") << false;
    }
    void readsAsTheStreamReaderOrStops()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, reads);
        bool stopped = false;
        // The two prefixed names are asked for so that looking them up is exercised as well; they
        // are taken out again before the comparison.
        const QStringList scanned = scannerTokens(document, &stopped, {"r", "t", "x:r", "xml:space"});
        QCOMPARE(!stopped, reads);
        // For a refused document only the stop counts; the tokens read before it are not looked
        // at.
        if (!reads)
            return;
        bool failed = false;
        QStringList streamed = streamTokens(document, &failed);
        QVERIFY(!failed);
        // The stream reader's attributes of a prefix are left out above: compare the plain ones.
        QStringList plain = scanned;
        // "<a x:r=1 xml:space=preserve>" becomes "<a>". The pattern ends a value at a space or
        // ">", so a new row must not put either into a prefixed attribute's value.
        for (QString &token : plain)
            token.remove(QRegularExpression(QStringLiteral(" (x:r|xml:space)=[^ >]*")));
        // A token that is just a line feed is dropped from both lists, so it does not matter
        // whether a reader reports the one after the root. A text such as "1\n2\n3" is kept.
        plain.removeAll(QStringLiteral("\n"));
        streamed.removeAll(QStringLiteral("\n"));
        QCOMPARE(plain, streamed);
    }

    // As many levels, attributes on one element and prefixes declared as the program's documents
    // may have (XmlShapeBound); one more stops it, so that it stays linear in its input.
    void boundsTheShape_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("reads");
        // attributes("a", 2) gives ' a0="1" a1="1"'. The number keeps the names distinct; a
        // repeated name would stop the scanner for another reason than the bound.
        const auto attributes = [](const char *name, int count) {
            QByteArray list;
            for (int i = 0; i < count; ++i)
                list += ' ' + QByteArray(name) + QByteArray::number(i) + "=\"1\"";
            return list;
        };
        const auto nested = [](int levels) { return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels); };
        QTest::newRow("256 attributes") << "<a" + attributes("a", 256) + "/>" << true;
        QTest::newRow("257 attributes") << "<a" + attributes("a", 257) + "/>" << false;
        QTest::newRow("256 prefixes") << "<a" + attributes("xmlns:p", 256) + "/>" << true;
        // Neither element passes 256 alone, but b lies inside a, so 200 + 57 = 257 prefixes are
        // declared at once. The bound counts across open elements.
        QTest::newRow("257 prefixes on two elements")
            << "<a" + attributes("xmlns:p", 200) + "><b" + attributes("xmlns:q", 57) + "/></a>" << false;
        QTest::newRow("256 levels") << nested(256) << true;
        QTest::newRow("257 levels") << nested(257) << false;
    }
    void boundsTheShape()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, reads);
        bool stopped = false;
        scannerTokens(document, &stopped, {});
        QCOMPARE(!stopped, reads);
    }

    void elementTextAndSkipping()
    {
        XmlScanner xml("<c r=\"B2\"><f>SUM(A1)</f><v>1&amp;2</v><is><r><t>a</t></r></is></c>");
        QCOMPARE(xml.next(), XmlScanner::StartElement);
        QCOMPARE(xml.rawAttribute("r"), QByteArrayView("B2"));
        QCOMPARE(xml.next(), XmlScanner::StartElement);
        // Skipping leaves the scanner on the end tag of f, not after it, so the next token is the
        // start of v.
        xml.skipElement();
        QCOMPARE(xml.token(), XmlScanner::EndElement);
        QCOMPARE(xml.next(), XmlScanner::StartElement);
        // Set to true beforehand, so that the false checked below can only come from the call.
        bool plain = true;
        QString text;
        // "1&amp;2" holds a reference, so its bytes are not its text: the call returns no bytes,
        // clears plain and puts the decoded text into the string.
        QVERIFY(xml.readElementBytes(&plain, &text).isEmpty());
        QVERIFY(!plain);
        QCOMPARE(text, QStringLiteral("1&2"));
        QCOMPARE(xml.next(), XmlScanner::StartElement);
        // An element holding another has no text of its own.
        QCOMPARE(xml.readElementText(), QString());
        // An empty answer could also come from an empty element; the stop is what tells the two
        // apart.
        QVERIFY(xml.stopped());
    }

    // The bytes a caller may read itself: inside the root only, never while the end of "<x/>" is
    // to come or after a stop; the scanner goes on after the elements skipped.
    void unreadAndSkip()
    {
        XmlScanner xml("<?xml version=\"1.0\"?><a><b/><c>1</c><d/></a>");
        // Before the root's start tag has been read there is nothing to hand out.
        QVERIFY(xml.unread().isEmpty());
        QCOMPARE(xml.next(), XmlScanner::StartElement);
        QCOMPARE(xml.unread(), QByteArrayView("<b/><c>1</c><d/></a>"));
        // The 12 bytes are two complete elements, 4 for "<b/>" and 8 for "<c>1</c>", so the same
        // elements are open after the skip as before it.
        xml.skip(qsizetype(std::strlen("<b/><c>1</c>")));
        QCOMPARE(xml.next(), XmlScanner::StartElement);
        QCOMPARE(xml.name(), QByteArrayView("d"));
        // The start of "<d/>" has been reported but its end has not. Bytes handed out now would be
        // read as if d were already closed.
        QVERIFY(xml.unread().isEmpty());
        QCOMPARE(xml.next(), XmlScanner::EndElement);
        QCOMPARE(xml.unread(), QByteArrayView("</a>"));
        QCOMPARE(xml.next(), XmlScanner::EndElement);
        QVERIFY(xml.unread().isEmpty());
        QCOMPARE(xml.next(), XmlScanner::EndDocument);

        XmlScanner stopped("<a><!-- x --><b/></a>");
        QCOMPARE(stopped.next(), XmlScanner::StartElement);
        QCOMPARE(stopped.next(), XmlScanner::Stopped);
        QVERIFY(stopped.unread().isEmpty());
    }

    // A document read in two parts, split at a tag after the start of element `inside`: the parts
    // give the whole reading's tokens where the same elements are open at the split as at their
    // start; otherwise one of them stops (as the whole reading does on a malformed document).
    void partsReadAsTheWhole_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("inside");
        QTest::addColumn<QByteArray>("splitBefore");
        QTest::addColumn<bool>("reads");
        // The splits below are judged by the names open there. At "<b>甲" and at "<b x" these are a
        // and s, as at the start of the first s; at "<b>3" they are a and t, and at "<t>" only a.
        const QByteArray rows = "<a r=\"1\"><s><b>1</b><b>甲&amp;</b></s><s><b x=\"2\"/></s><t><b>3</b></t></a>";
        QTest::newRow("between siblings") << rows << QByteArray("s") << QByteArray("<b>甲") << true;
        QTest::newRow("an element closed and its like opened")
            << rows << QByteArray("s") << QByteArray("<b x") << true;
        QTest::newRow("the last part to the document's end") << rows << QByteArray("a") << QByteArray("<t>") << true;
        QTest::newRow("inside an element opened in the part")
            << rows << QByteArray("a") << QByteArray("<b>甲") << false;
        QTest::newRow("another element open at the split") << rows << QByteArray("s") << QByteArray("<b>3") << false;
        QTest::newRow("the part's element closed before the split")
            << rows << QByteArray("s") << QByteArray("<t>") << false;
        // (Malformed: the second "s" is never closed, which only the first part's end tells.)
        QTest::newRow("an element left open at the split")
            << QByteArray("<a><s>1</s><s>2<s>3</s></a>") << QByteArray("a") << QByteArray("<s>3") << false;
    }
    void partsReadAsTheWhole()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, inside);
        QFETCH(QByteArray, splitBefore);
        QFETCH(bool, reads);
        XmlScanner xml(document);
        // Leaves xml just after the start tag of the first element named inside. The check in the
        // body fails the test when there is none, instead of looping on.
        while (!(xml.next() == XmlScanner::StartElement && xml.name() == inside))
            QVERIFY(!xml.stopped() && xml.token() != XmlScanner::EndDocument);
        // The whole reading runs on a copy, so xml keeps its position and open elements for the
        // two parts taken from it below.
        XmlScanner whole = xml;
        bool stopped = false;
        const QStringList expected = scannerTokens(whole, &stopped, {"x"});
        // The whole must read wherever the parts should. In the other rows it may read or stop,
        // since a bad split can fall in a well-formed document.
        QVERIFY(!stopped || !reads);
        // This finds the first match, so splitBefore must reach far enough to be unique: "<b>"
        // alone would hit the first b, "<b>甲" the second.
        const qsizetype at = document.indexOf(splitBefore);
        // Also fails when the text was not found, as indexOf then gives -1.
        QVERIFY(at > xml.position());
        // The parts meet at the split, so no byte is read twice or left out, and as a tag starts
        // there no text is cut in two.
        XmlScanner first = xml.part(xml.position(), at);
        XmlScanner second = xml.part(at, document.size());
        bool firstStopped = false, secondStopped = false;
        const QStringList tokens = scannerTokens(first, &firstStopped, {"x"}) + scannerTokens(second, &secondStopped, {"x"});
        // In a false row it is enough that one part stops, so a caller must check both before
        // using the joined tokens.
        QCOMPARE(!firstStopped && !secondStopped, reads);
        if (reads)
            QCOMPARE(tokens, expected);
    }
};

QTEST_MAIN(TestXmlScanner)
#include "tst_xmlscanner.moc"
