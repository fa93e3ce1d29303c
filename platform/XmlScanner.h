#pragma once
// A fast reader of the plain XML that spreadsheet parts and the program's own documents hold:
// elements without a namespace prefix, attributes (with prefixes declared before them), text with
// the predefined and the numeric character references, and an XML declaration, in UTF-8. It stops at anything else (a DOCTYPE, a
// comment, CDATA, a processing instruction, a prefix), at elements nested deeper, or an element
// with more attributes (a document with more prefixes declared), than the program's documents may
// be (XmlShapeBound), so that it stays linear in its input, and at anything malformed; the caller then
// reads the document with QXmlStreamReader, which reads what this one leaves alone or says why the
// document is refused. What this reader accepts, QXmlStreamReader reads the same.
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstring>

class XmlScanner {
public:
    enum Token { StartElement, EndElement, Characters, EndDocument, Stopped };

    explicit XmlScanner(QByteArrayView utf8);

    // The next token; Stopped from the first construct it does not read on.
    Token next();
    Token token() const { return m_token; }
    bool stopped() const { return m_token == Stopped; }

    // The name of the element a StartElement or EndElement token is of.
    QByteArrayView name() const { return m_name; }
    template <std::size_t N>
    bool isElement(const char (&name)[N]) const
    {
        return m_name.size() == qsizetype(N - 1) && std::memcmp(m_name.data(), name, N - 1) == 0;
    }
    // The value of an attribute of the current StartElement, references resolved and blanks
    // normalised as XML does; a null text when the element has none of that name.
    QString attribute(QByteArrayView name) const;
    // The value as written, for values known to be plain (a cell reference, a style number):
    // empty when the element lacks it, and for a value holding a reference or a blank, which
    // attribute() reads.
    QByteArrayView rawAttribute(QByteArrayView name) const;
    // The text of a Characters token, references resolved and line ends normalised.
    QString text() const;

    // On a StartElement: the text inside it up to its end (where the reader then stands);
    // Stopped when it holds an element.
    QString readElementText();
    // readElementText for an element whose text is plain (no reference, no carriage return): the
    // bytes as written, with *plain true; otherwise *plain false and the reader stands where
    // readElementText leaves it, with the text in *text.
    QByteArrayView readElementBytes(bool *plain, QString *text);
    // On a StartElement: moves to its end, over everything inside it.
    void skipElement();

    // For a caller that reads a run of simple elements straight from the bytes: the bytes not read
    // yet, inside the root element only (empty before and after it, while the end of a "<x/>" is
    // still to come, and once stopped). skip() moves over the first n of them, which the caller has
    // read as whole elements (every start with its end), checked as next() would check them.
    QByteArrayView unread() const
    {
        return m_token == Stopped || m_emptyElement || m_open.isEmpty() ? QByteArrayView() : m_data.sliced(m_pos);
    }
    void skip(qsizetype n) { m_pos += n; }

    // Where the reader stands in the bytes.
    qsizetype position() const { return m_pos; }
    // A reader of the bytes [from, to) of the same document, inside the elements this one stands in
    // (their names and the prefixes declared so far), from where a StartElement or EndElement was
    // read: for reading parts of one document side by side. Short of the document's end, it gives
    // EndDocument at `to` only where the same elements are open as at `from`, and stops otherwise;
    // so parts that each read to EndDocument read as the whole document would.
    XmlScanner part(qsizetype from, qsizetype to) const;

private:
    struct Attribute {
        QByteArrayView name;
        QByteArrayView value;
    };
    Token stop();
    bool readName(QByteArrayView *name);
    bool skipBlanks();
    bool readStartTag();
    bool readEndTag();
    bool readDeclaration();
    static QString decode(QByteArrayView raw, bool attribute, bool *ok);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    Token m_token = Characters;
    QByteArrayView m_name;
    QByteArrayView m_text;
    bool m_textSimple = false; // m_text holds no reference and no carriage return
    QList<Attribute> m_attributes;
    QList<QByteArrayView> m_open;
    QList<QByteArrayView> m_prefixes; // declared by "xmlns:" attributes so far
    bool m_rootSeen = false;
    bool m_emptyElement = false; // "<x/>": its end comes next
    bool m_partEnd = false;      // a part that ends short of the document's end
    QList<QByteArrayView> m_partOpen; // the elements open at such a part's start
};
