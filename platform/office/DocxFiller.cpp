#include "platform/office/DocxFiller.h"

#include "platform/XmlText.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <cstdio>

namespace office {

namespace {

const QString kDocumentPart = QStringLiteral("word/document.xml");

// Word's main namespace is read by its usual prefix "w" (the DOM keeps prefixes as written).
QString wAttribute(const QDomElement &e, const QString &name)
{
    return e.attribute(QStringLiteral("w:") + name);
}

bool isW(const QDomNode &node, const QString &localName)
{
    return node.isElement() && node.toElement().tagName() == QStringLiteral("w:") + localName;
}

QDomElement ancestor(QDomNode node, const QString &localName)
{
    for (; !node.isNull(); node = node.parentNode())
        if (isW(node, localName))
            return node.toElement();
    return QDomElement();
}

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
    if (!format.isNull())
        run.appendChild(format.cloneNode(true));
    QDomElement t = doc.createElement(QStringLiteral("w:t"));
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
    if (paragraph.isNull()) {
        paragraph = doc.createElement(QStringLiteral("w:p"));
        cell.appendChild(paragraph);
    }
    for (int i = 1; i < paragraphs.size(); ++i)
        cell.removeChild(paragraphs.at(i));
    const QList<QDomElement> runs = childElements(paragraph, QStringLiteral("r"));
    for (const QDomElement &run : runs)
        paragraph.removeChild(run);
    paragraph.appendChild(textRun(doc, runs.value(0), text));
}

} // namespace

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
    // Checked before the DOM sees it: a DOCTYPE could expand entities.
    QXmlStreamReader check(data);
    while (!check.atEnd()) {
        check.readNext();
        if (check.tokenType() == QXmlStreamReader::DTD)
            return fail(QStringLiteral("模板 %1 含有DOCTYPE声明，拒绝读取").arg(templatePath));
    }
    if (check.hasError())
        return fail(QStringLiteral("模板 %1 不是有效的XML: %2").arg(templatePath, check.errorString()));
    m_document = QDomDocument();
    if (!m_document.setContent(data, false))
        return fail(QStringLiteral("模板 %1 不是有效的XML").arg(templatePath));
    return true;
}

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
    const QString id = wAttribute(start, QStringLiteral("id"));
    // The runs after the start up to the end (in the start's paragraph) make way for one run.
    QDomElement formatFrom;
    QDomNode node = start.nextSibling();
    while (!node.isNull()) {
        const QDomNode next = node.nextSibling();
        const QDomElement e = node.toElement();
        if (isW(e, QStringLiteral("bookmarkEnd")) && wAttribute(e, QStringLiteral("id")) == id)
            break;
        if (isW(e, QStringLiteral("r"))) {
            if (formatFrom.isNull())
                formatFrom = e.cloneNode(true).toElement();
            start.parentNode().removeChild(node);
        }
        node = next;
    }
    start.parentNode().insertAfter(textRun(m_document, formatFrom, text), start);
    return true;
}

QDomElement DocxFiller::bookmarkCell(const QString &bookmark)
{
    const QDomElement start = bookmarkStart(bookmark);
    return start.isNull() ? QDomElement() : ancestor(start, QStringLiteral("tc"));
}

bool DocxFiller::splitBookmarkCell(const QString &bookmark, int rows)
{
    const QDomElement cell = bookmarkCell(bookmark);
    if (cell.isNull())
        return fail(QStringLiteral("书签不在表格中: %1").arg(bookmark));
    QDomElement row = ancestor(cell, QStringLiteral("tr"));
    const QList<QDomElement> cells = childElements(row, QStringLiteral("tc"));
    const int column = cells.indexOf(cell);
    auto setMerge = [&](QDomElement tc, bool restart) {
        QDomElement properties = tc.firstChildElement(QStringLiteral("w:tcPr"));
        if (properties.isNull()) {
            properties = m_document.createElement(QStringLiteral("w:tcPr"));
            tc.insertBefore(properties, tc.firstChild());
        }
        QDomElement merge = properties.firstChildElement(QStringLiteral("w:vMerge"));
        if (merge.isNull()) {
            merge = m_document.createElement(QStringLiteral("w:vMerge"));
            properties.appendChild(merge);
        }
        if (restart)
            merge.setAttribute(QStringLiteral("w:val"), QStringLiteral("restart"));
    };
    for (int i = 0; i < cells.size(); ++i)
        if (i != column)
            setMerge(cells.at(i), true);
    QDomElement last = row;
    for (int copy = 1; copy < rows; ++copy) {
        QDomElement next = row.cloneNode(true).toElement();
        const QList<QDomElement> copies = childElements(next, QStringLiteral("tc"));
        for (int i = 0; i < copies.size(); ++i) {
            // Bookmarks stay in the first row only.
            QDomElement copyCell = copies.at(i);
            for (const QString &tag : {QStringLiteral("bookmarkStart"), QStringLiteral("bookmarkEnd")}) {
                QDomNodeList marks = copyCell.elementsByTagName(QStringLiteral("w:") + tag);
                for (int k = marks.size() - 1; k >= 0; --k)
                    marks.at(k).parentNode().removeChild(marks.at(k));
            }
            if (i == column) {
                setCellText(m_document, copies.at(i), QString());
            } else {
                setCellText(m_document, copies.at(i), QString());
                QDomElement merge = copyCell.firstChildElement(QStringLiteral("w:tcPr")).firstChildElement(QStringLiteral("w:vMerge"));
                merge.removeAttribute(QStringLiteral("w:val"));
            }
        }
        row.parentNode().insertAfter(next, last);
        last = next;
    }
    return true;
}

bool DocxFiller::setCellTextBelow(const QString &bookmark, int offset, const QString &text)
{
    const QDomElement cell = bookmarkCell(bookmark);
    if (cell.isNull())
        return fail(QStringLiteral("书签不在表格中: %1").arg(bookmark));
    QDomElement row = ancestor(cell, QStringLiteral("tr"));
    const int column = childElements(row, QStringLiteral("tc")).indexOf(cell);
    for (int i = 0; i < offset && !row.isNull(); ++i) {
        do
            row = row.nextSiblingElement();
        while (!row.isNull() && !isW(row, QStringLiteral("tr")));
    }
    const QDomElement target = row.isNull() ? QDomElement() : childElements(row, QStringLiteral("tc")).value(column);
    if (target.isNull())
        return fail(QStringLiteral("书签 %1 下面没有第%2行").arg(bookmark).arg(offset + 1));
    setCellText(m_document, target, text);
    return true;
}

void DocxFiller::appendBody(const DocxFiller &other)
{
    QDomElement body = m_document.documentElement().firstChildElement(QStringLiteral("w:body"));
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
    QTemporaryFile part(QFileInfo(path).absolutePath() + QStringLiteral("/.docx-part-XXXXXX"));
    part.setAutoRemove(false);
    if (!part.open())
        return fail(QStringLiteral("创建文件失败!"));
    const QString partPath = part.fileName();
    part.close();
    bool ok = true;
    {
        ZipWriter writer(partPath);
        for (const QString &name : zip.names()) {
            QByteArray data;
            if (name == kDocumentPart) {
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
    if (!ok || std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partPath);
        return m_error.isEmpty() ? fail(QStringLiteral("写入文件失败! %1").arg(path)) : false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace office
