/*
 * Builds workbook fixtures in three steps: SheetXml wraps rows into a worksheet, XlsxParts adds
 * the parts that tie the worksheets into a workbook, and WriteZip stores the resulting list as a
 * file. The steps share nothing but the values passed on, so a test can change or append parts
 * before writing, or hand WriteZip a list of its own for another kind of package.
 */
#pragma once
// Writes a zip package from (part name, bytes) pairs, the way office programs write them, so
// suites build .xlsx and .docx fixtures in code. Header-only: suites that use it link
// lumo_platform_office (its zip writer).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/office/ZipReader.h"

using ZipParts = QList<QPair<QString, QByteArray>>;

// Stores the parts in list order and returns true only when each add and the closing finish()
// succeed; the first part that is refused ends the work without finish().
inline bool WriteZip(const QString &path, const ZipParts &parts)
{
    office::ZipWriter zip(path);
    for (const auto &part : parts)
        if (!zip.add(part.first, part.second))
            return false;
    return zip.finish();
}

// The parts of a one-or-more-sheet workbook around the given sheet XML texts; styles.xml gives
// cell style 1 the date format 14, style 2 a custom date-time format, style 3 a time format,
// style 5 a date-time with milliseconds, style 6 a time with tenths of a second, style 7 a
// date-time in whole seconds, style 8 a date, style 9 a time in whole seconds. With its content types, so that spreadsheet
// programs open it too.
inline ZipParts XlsxParts(const QList<QByteArray> &sheets, const QByteArray &sharedStrings = QByteArray(),
                          bool date1904 = false, const QStringList &names = QStringList())
{
    // The workbook names its sheets by relationship id, and the relationships part maps each id to
    // a file, so both texts grow together in the loop below and must use the same ids.
    ZipParts parts;
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    // Switches the day count to the 1904 system: serial 1 then means 1904-01-02 instead of
    // 1900-01-01.
    if (date1904)
        book += "<workbookPr date1904=\"1\"/>";
    book += "<sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // Sheets beyond the given names get a numbered one: with two sheets and names {"Data"}
        // they are called Data and Sheet2. Names go into the XML as they are, so a character such
        // as & must come already escaped.
        const QString name = i < names.size() ? names.at(i) : QStringLiteral("Sheet%1").arg(i + 1);
        book += "<sheet name=\"" + name.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        // Targets are relative to xl/, the folder of the workbook part: worksheets/sheet1.xml is
        // the part xl/worksheets/sheet1.xml.
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                "2006/relationships/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheets.at(i)});
    }
    book += "</sheets></workbook>";
    // Named rather than numbered ids cannot collide with the rId1, rId2 and so on of the sheets.
    rels += "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/styles\" Target=\"styles.xml\"/>";
    // Without shared strings the relationship, the content type and the part itself are all left
    // out; the three checks must stay in step, or the package points at a part it does not hold.
    if (!sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rIdStrings\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    parts.append({QStringLiteral("xl/workbook.xml"), book});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    // A cell's s attribute is a zero-based position in cellXfs, not a format id: s="2" picks the
    // third xf, whose numFmtId 164 is yyyy-mm-dd hh:mm. New styles therefore go at the end, with
    // the counts raised. Ids 14 and 21 are built in and need no numFmt entry. Style 4 is a plain
    // number format whose colour name and quoted text contain date letters, so a reader that
    // merely looks for such letters takes it for a date.
    parts.append({QStringLiteral("xl/styles.xml"),
                  "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<numFmts count=\"7\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd hh:mm\"/>"
                  "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00;&quot;day&quot;0\"/>"
                  "<numFmt numFmtId=\"166\" formatCode=\"yyyy\\-mm\\-dd hh:mm:ss.000\"/>"
                  "<numFmt numFmtId=\"167\" formatCode=\"hh:mm:ss.0\"/>"
                  "<numFmt numFmtId=\"168\" formatCode=\"yyyy\\-mm\\-dd hh:mm:ss\"/>"
                  "<numFmt numFmtId=\"169\" formatCode=\"yyyy\\-mm\\-dd\"/>"
                  "<numFmt numFmtId=\"170\" formatCode=\"hh:mm:ss\"/></numFmts>"
                  "<fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills>"
                  "<borders count=\"1\"><border/></borders>"
                  "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs>"
                  "<cellXfs count=\"10\"><xf numFmtId=\"0\" xfId=\"0\"/>"
                  "<xf numFmtId=\"14\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"164\" xfId=\"0\" applyNumberFormat=\"1\"/>"
                  "<xf numFmtId=\"21\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"165\" xfId=\"0\" applyNumberFormat=\"1\"/>"
                  "<xf numFmtId=\"166\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"167\" xfId=\"0\" applyNumberFormat=\"1\"/>"
                  "<xf numFmtId=\"168\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"169\" xfId=\"0\" applyNumberFormat=\"1\"/>"
                  "<xf numFmtId=\"170\" xfId=\"0\" applyNumberFormat=\"1\"/>"
                  "</cellXfs></styleSheet>"});
    QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    // The default for xml is only the general type, so each worksheet needs an override under its
    // absolute part name, numbered from 1 like the parts above.
    for (int i = 0; i < sheets.size(); ++i)
        types += "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(i + 1)
            + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    if (!sharedStrings.isEmpty())
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    types += "</Types>";
    parts.append({QStringLiteral("[Content_Types].xml"), types});
    // The package's entry point: a reader starts here to find xl/workbook.xml, and goes on from
    // there through the workbook's own relationships.
    parts.append({QStringLiteral("_rels/.rels"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                  "Target=\"xl/workbook.xml\"/></Relationships>"});
    if (!sharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sharedStrings});
    return parts;
}

// Wraps ready-made row elements into a worksheet part for XlsxParts. The dimension is written as
// given, not worked out from the rows, so a body reaching past A1 keeps the reference A1 unless
// the caller passes another. The tail lands behind the sheet data, the place for elements such as
// mergeCells.
inline QByteArray SheetXml(const QByteArray &body, const QByteArray &dimension = "A1",
                           const QByteArray &tail = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<dimension ref=\"" + dimension + "\"/><sheetData>" + body + "</sheetData>" + tail + "</worksheet>";
}
