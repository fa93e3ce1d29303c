/*
 * Edits the main part of a Word package as a DOM tree and writes a new package around it. open()
 * must succeed first: it checks the part, loads the tree and remembers the template's path. The
 * bookmark methods then find a w:bookmarkStart by name, climb to its cell and row where a table is
 * meant, and change the tree in place; element handles share their nodes, so helpers taking one by
 * value still change the document. save() reads the template a second time for its other entries,
 * so that file must still be there.
 */
#include "platform/office/DocxFiller.h"

#include "platform/XmlShape.h"
#include "platform/XmlText.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <cstdio>

namespace office {

namespace {

// open() loads this entry and save() writes the changed tree in its place, so both must use the
// same name.
const QString kDocumentPart = QStringLiteral("word/document.xml");

// Word's main namespace is read by its usual prefix "w" (the DOM keeps prefixes as written).
QString wAttribute(const QDomElement &e, const QString &name)
{
    // A null element or a missing attribute gives an empty string, so callers compare without
    // checking first.
    return e.attribute(QStringLiteral("w:") + name);
}

bool isW(const QDomNode &node, const QString &localName)
{
    return node.isElement() && node.toElement().tagName() == QStringLiteral("w:") + localName;
}

// The search starts at the node itself and stops at the innermost match, so in nested tables it
// finds the inner cell or row.
QDomElement ancestor(QDomNode node, const QString &localName)
{
    for (; !node.isNull(); node = node.parentNode())
        if (isW(node, localName))
            return node.toElement();
    return QDomElement();
}

// Direct children only: the cells of a table nested in a cell are not counted. A cell spanning
// several grid columns counts once, so an index into this list is a cell's position, not its grid
// column.
QList<QDomElement> childElements(const QDomElement &parent, const QString &localName)
{
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (isW(e, localName))
            list.append(e);
    return list;
}

// A run holding the text, with the formatting of the run given (when any).
QDomElement textRun(QDomDocument &doc, const QDomElement &formatFrom, const QString &text)
{
    QDomElement run = doc.createElement(QStringLiteral("w:r"));
    const QDomElement format = formatFrom.isNull() ? QDomElement() : formatFrom.firstChildElement(QStringLiteral("w:rPr"));
    // Cloned because appendChild() would move the node out of its own run; put in first because
    // w:rPr must precede a run's content.
    if (!format.isNull())
        run.appendChild(format.cloneNode(true));
    QDomElement t = doc.createElement(QStringLiteral("w:t"));
    // Without this Word drops spaces at the ends of the text.
    t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    t.appendChild(doc.createTextNode(XmlCarriableText(text)));
    run.appendChild(t);
    return run;
}

// The cell's paragraphs reduced to one holding the text.
void setCellText(QDomDocument &doc, QDomElement cell, const QString &text)
{
    const QList<QDomElement> paragraphs = childElements(cell, QStringLiteral("p"));
    QDomElement paragraph = paragraphs.value(0);
    // A table cell must hold a paragraph, so an empty one gets its own.
    if (paragraph.isNull()) {
        paragraph = doc.createElement(QStringLiteral("w:p"));
        cell.appendChild(paragraph);
    }
    // The first paragraph stays, and with it its paragraph properties and the bookmark marks in
    // it.
    for (int i = 1; i < paragraphs.size(); ++i)
        cell.removeChild(paragraphs.at(i));
    const QList<QDomElement> runs = childElements(paragraph, QStringLiteral("r"));
    for (const QDomElement &run : runs)
        paragraph.removeChild(run);
    // The removed runs are still held by the list, so the first can still lend its formatting.
    paragraph.appendChild(textRun(doc, runs.value(0), text));
}

// How a cell takes part in a vertical merge.
enum class Merge { None, Start, Continue };

// A w:vMerge without a value means "continue"; here whatever is not "restart" counts as that. A
// null cell falls through to None.
Merge mergeOf(const QDomElement &cell)
{
    const QDomElement merge = cell.firstChildElement(QStringLiteral("w:tcPr")).firstChildElement(QStringLiteral("w:vMerge"));
    if (merge.isNull())
        return Merge::None;
    return wAttribute(merge, QStringLiteral("val")) == QLatin1String("restart") ? Merge::Start : Merge::Continue;
}

void setMerge(QDomElement cell, Merge merge)
{
    QDomDocument doc = cell.ownerDocument();
    QDomElement properties = cell.firstChildElement(QStringLiteral("w:tcPr"));
    QDomElement element = properties.firstChildElement(QStringLiteral("w:vMerge"));
    if (merge == Merge::None) {
        if (!element.isNull())
            properties.removeChild(element);
        return;
    }
    if (properties.isNull()) {
        properties = doc.createElement(QStringLiteral("w:tcPr"));
        // w:tcPr has to be the cell's first child.
        cell.insertBefore(properties, cell.firstChild());
    }
    if (element.isNull()) {
        // The schema's order: cnfStyle, tcW, gridSpan and hMerge come before vMerge.
        element = doc.createElement(QStringLiteral("w:vMerge"));
        QDomElement before = properties.firstChildElement();
        // Stops at the first property that belongs after vMerge: with tcW, gridSpan, shd the new
        // element goes before shd.
        while (!before.isNull()
               && QStringList({QStringLiteral("w:cnfStyle"), QStringLiteral("w:tcW"), QStringLiteral("w:gridSpan"),
                               QStringLiteral("w:hMerge")})
                      .contains(before.tagName()))
            before = before.nextSiblingElement();
        if (before.isNull())
            properties.appendChild(element);
        else
            properties.insertBefore(element, before);
    }
    if (merge == Merge::Start)
        element.setAttribute(QStringLiteral("w:val"), QStringLiteral("restart"));
    else
        element.removeAttribute(QStringLiteral("w:val"));
}

// The next table row after a row, or null.
QDomElement nextRow(QDomElement row)
{
    do
        row = row.nextSiblingElement();
    while (!row.isNull() && !isW(row, QStringLiteral("tr")));
    return row;
}

} // namespace

// Returns false so that a caller can record the text and leave in one statement.
bool DocxFiller::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool DocxFiller::open(const QString &templatePath)
{
    m_templatePath = templatePath;
    ZipReader zip;
    QByteArray data;
    if (!zip.open(templatePath) || !zip.read(kDocumentPart, &data))
        return fail(zip.errorText());
    // Checked before the DOM sees it: a DOCTYPE could expand entities; the document tree (and the
    // writer that saves it) recurses once per level, and the stream reader compares each
    // attribute with those before it, so the shape is bounded first.
    if (const QString refusal = XmlShapeRefusal(data); !refusal.isEmpty())
        return fail(QStringLiteral("模板 %1 %2，拒绝读取").arg(templatePath, refusal));
    QXmlStreamReader check(data);
    while (!check.atEnd()) {
        check.readNext();
        if (check.tokenType() == QXmlStreamReader::DTD)
            return fail(QStringLiteral("模板 %1 含有DOCTYPE声明，拒绝读取").arg(templatePath));
    }
    if (check.hasError())
        return fail(QStringLiteral("模板 %1 不是有效的XML: %2").arg(templatePath, check.errorString()));
    m_document = QDomDocument();
    // Namespace processing is off, so tagName() keeps the "w:" prefix that isW() compares.
    if (!m_document.setContent(data, false))
        return fail(QStringLiteral("模板 %1 不是有效的XML").arg(templatePath));
    return true;
}

// Takes the first match in document order, so after appendBody() a name present in both bodies
// still means this document's own bookmark.
QDomElement DocxFiller::bookmarkStart(const QString &bookmark)
{
    const QDomNodeList starts = m_document.elementsByTagName(QStringLiteral("w:bookmarkStart"));
    for (int i = 0; i < starts.size(); ++i)
        if (wAttribute(starts.at(i).toElement(), QStringLiteral("name")) == bookmark)
            return starts.at(i).toElement();
    return QDomElement();
}

bool DocxFiller::setBookmarkText(const QString &bookmark, const QString &text)
{
    const QDomElement start = bookmarkStart(bookmark);
    if (start.isNull())
        return fail(QStringLiteral("模板中没有书签: %1").arg(bookmark));
    // The end mark carries no name; start and end are paired by their id.
    const QString id = wAttribute(start, QStringLiteral("id"));
    // The runs after the start up to the end (in the start's paragraph) make way for one run.
    QDomElement formatFrom;
    QDomNode node = start.nextSibling();
    while (!node.isNull()) {
        // Fetched before the removal, since a removed node no longer has siblings.
        const QDomNode next = node.nextSibling();
        const QDomElement e = node.toElement();
        if (isW(e, QStringLiteral("bookmarkEnd")) && wAttribute(e, QStringLiteral("id")) == id)
            break;
        if (isW(e, QStringLiteral("r"))) {
            // The first run's formatting stands for the whole text; a bookmark without runs gets
            // unformatted text.
            if (formatFrom.isNull())
                formatFrom = e.cloneNode(true).toElement();
            start.parentNode().removeChild(node);
        }
        node = next;
    }
    // Placed directly after the start mark, so the text lies inside the bookmark and a second call
    // replaces it.
    start.parentNode().insertAfter(textRun(m_document, formatFrom, text), start);
    return true;
}

// Null both for an unknown bookmark and for one outside a table.
QDomElement DocxFiller::bookmarkCell(const QString &bookmark)
{
    const QDomElement start = bookmarkStart(bookmark);
    return start.isNull() ? QDomElement() : ancestor(start, QStringLiteral("tc"));
}

// For a row A, B, C with the bookmark in B and rows 3: two copies are added, B becomes three
// single cells, A and C each one cell merged over three rows. Splitting C by 3 afterwards finds
// its span of three rows and only undoes the merge, adding no row.
bool DocxFiller::splitBookmarkCell(const QString &bookmark, int rows)
{
    const QDomElement cell = bookmarkCell(bookmark);
    if (cell.isNull())
        return fail(QStringLiteral("书签不在表格中: %1").arg(bookmark));
    const QDomElement row = ancestor(cell, QStringLiteral("tr"));
    const int column = childElements(row, QStringLiteral("tc")).indexOf(cell);
    // A shorter row gives a null element, which mergeOf() reads as None, so the span ends there.
    auto cellAt = [&](const QDomElement &tr) {
        return childElements(tr, QStringLiteral("tc")).value(column);
    };
    // The rows the cell spans already: a cell merged downwards (by the split of another bookmark
    // of its row) is split along those rows, so that each record keeps one row of the table.
    QList<QDomElement> span{row};
    if (mergeOf(cell) == Merge::Start) {
        for (QDomElement next = nextRow(row); !next.isNull(); next = nextRow(next)) {
            if (mergeOf(cellAt(next)) != Merge::Continue)
                break;
            span.append(next);
        }
    }
    // With a span of 5 and rows 2, rows 0 and 1 become single cells, row 2 starts a new merge and
    // rows 3 and 4 go on continuing it.
    for (int i = 0; i < span.size(); ++i) {
        if (i < rows)
            setMerge(cellAt(span.at(i)), Merge::None);
        else if (i == rows)
            setMerge(cellAt(span.at(i)), Merge::Start); // what is left stays one cell
    }
    // More rows than the span has: the span's last row is repeated below it, the bookmark's cell
    // of each copy empty, the row's other cells merged downwards.
    QDomElement last = span.last();
    // Cells of the last row already in a merge are left alone: the copies below simply continue
    // it.
    if (span.size() < rows) {
        const QList<QDomElement> cells = childElements(last, QStringLiteral("tc"));
        for (int i = 0; i < cells.size(); ++i)
            if (i != column && mergeOf(cells.at(i)) == Merge::None)
                setMerge(cells.at(i), Merge::Start);
    }
    for (qsizetype copy = span.size(); copy < rows; ++copy) {
        QDomElement next = last.cloneNode(true).toElement();
        const QList<QDomElement> copies = childElements(next, QStringLiteral("tc"));
        for (int i = 0; i < copies.size(); ++i) {
            // Bookmarks stay in the first row only.
            QDomElement copyCell = copies.at(i);
            // Removed from the back because the node list is live and shrinks with each removal.
            for (const QString &tag : {QStringLiteral("bookmarkStart"), QStringLiteral("bookmarkEnd")}) {
                QDomNodeList marks = copyCell.elementsByTagName(QStringLiteral("w:") + tag);
                for (int k = marks.size() - 1; k >= 0; --k)
                    marks.at(k).parentNode().removeChild(marks.at(k));
            }
            // Writing an empty text keeps the first run's formatting in the cell, which a later
            // setCellTextBelow() takes over.
            setCellText(m_document, copyCell, QString());
            setMerge(copyCell, i == column ? Merge::None : Merge::Continue);
        }
        // Each copy goes below the one before and becomes the source of the next.
        last.parentNode().insertAfter(next, last);
        last = next;
    }
    return true;
}

// Offset 0 is the bookmark's own row. The rows must exist already, as splitBookmarkCell() makes
// them. Offset 2 with span 3 writes the text in row 2 and empties rows 3 and 4, which continue its
// merge; span 0 leaves the merging as it is.
bool DocxFiller::setCellTextBelow(const QString &bookmark, int offset, const QString &text, int span)
{
    const QDomElement cell = bookmarkCell(bookmark);
    if (cell.isNull())
        return fail(QStringLiteral("书签不在表格中: %1").arg(bookmark));
    QDomElement row = ancestor(cell, QStringLiteral("tr"));
    const int column = childElements(row, QStringLiteral("tc")).indexOf(cell);
    for (int i = 0; i < offset && !row.isNull(); ++i)
        row = nextRow(row);
    const QDomElement target = row.isNull() ? QDomElement() : childElements(row, QStringLiteral("tc")).value(column);
    if (target.isNull())
        return fail(QStringLiteral("书签 %1 下面没有第%2行").arg(bookmark).arg(offset + 1));
    setCellText(m_document, target, text);
    if (span > 0) {
        setMerge(target, span > 1 ? Merge::Start : Merge::None);
        for (int i = 1; i < span; ++i) {
            row = nextRow(row);
            QDomElement below = row.isNull() ? QDomElement() : childElements(row, QStringLiteral("tc")).value(column);
            if (below.isNull())
                return fail(QStringLiteral("书签 %1 下面没有第%2行").arg(bookmark).arg(offset + i + 1));
            setCellText(m_document, below, QString());
            setMerge(below, Merge::Continue);
        }
    }
    return true;
}

// Copies body elements but not the parts they refer to, such as styles or pictures: those
// references resolve within this document's own template.
void DocxFiller::appendBody(const DocxFiller &other)
{
    QDomElement body = m_document.documentElement().firstChildElement(QStringLiteral("w:body"));
    // The body's closing w:sectPr holds the page setup and must stay last, so the copies go before
    // it. The other body's own is skipped, and its content takes this page setup.
    const QDomElement section = body.lastChildElement(QStringLiteral("w:sectPr"));
    const QDomElement from = other.m_document.documentElement().firstChildElement(QStringLiteral("w:body"));
    for (QDomElement e = from.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (isW(e, QStringLiteral("sectPr")))
            continue;
        const QDomNode copy = m_document.importNode(e, true);
        if (section.isNull())
            body.appendChild(copy);
        else
            body.insertBefore(copy, section);
    }
}

bool DocxFiller::save(const QString &path)
{
    ZipReader zip;
    if (!zip.open(m_templatePath))
        return fail(zip.errorText());
    // Created in the target's directory because a rename cannot cross file systems.
    QTemporaryFile part(QFileInfo(path).absolutePath() + QStringLiteral("/.docx-part-XXXXXX"));
    // The finished file is to outlive this object, so removal after a failure is done by hand
    // below.
    part.setAutoRemove(false);
    if (!part.open())
        return fail(QStringLiteral("创建文件失败!"));
    const QString partPath = part.fileName();
    part.close();
    bool ok = true;
    {
        // The inner block ends the writer's life before the file is renamed.
        ZipWriter writer(partPath);
        for (const QString &name : zip.names()) {
            QByteArray data;
            if (name == kDocumentPart) {
                // An indent of -1 adds no whitespace between elements.
                data = m_document.toByteArray(-1);
            } else if (!zip.read(name, &data)) {
                ok = fail(zip.errorText());
                break;
            } else if (name == QStringLiteral("[Content_Types].xml")) {
                // A template's main part becomes a document's.
                data.replace("wordprocessingml.template.main+xml", "wordprocessingml.document.main+xml");
            }
            if (!writer.add(name, data)) {
                ok = fail(QStringLiteral("写入文件失败! %1").arg(path));
                break;
            }
        }
        ok = ok && writer.finish();
    }
    // After a failure the rename is not tried. std::rename() replaces an existing target on POSIX
    // systems, where QFile::rename() would refuse.
    if (!ok || std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partPath);
        return m_error.isEmpty() ? fail(QStringLiteral("写入文件失败! %1").arg(path)) : false;
    }
    // Temporary files are created for their owner alone; the result is to be readable by others
    // too.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace office
