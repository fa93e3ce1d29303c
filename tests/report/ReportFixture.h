#pragma once
// Report templates built in code, stored in model.ShowObject of a real system database on SQLite
// and PostgreSQL, orders and order lines to print, and page lists compared with committed goldens
// (tests/report/goldens, indented for reading; a differing result is written beside the suite).
#include "data/CADORecordset.h"
#include "data/CDlgFile1.h"
#include "report/core/BuildReportRequest.h"
#include "report/core/CReportPage.h"
#include "report/core/ReportCodes.h"
#include "report/core/ReportTemplateStore.h"
#include "tests/data/service/ServiceDb.h"
#include "tests/data/service/ServiceTestText.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

using servicetest::exec;

inline std::unique_ptr<CReportCell> Cell(int type, const QString &field, int left, int width,
                                         const QString &source = QString())
{
    auto c = std::make_unique<CReportCell>();
    c->Type = type;
    c->Field = field;
    c->SourceCtrl = source;
    c->Rect = {left, 0, left + width, -800};
    return c;
}

inline std::unique_ptr<CReportCell> Text(const QString &name, int left, int width)
{
    auto c = Cell(CELL_TEXT, QString(), left, width);
    c->Name = name;
    return c;
}

inline CReportBand &AddBand(CReportPage &page, int kind, int heightMm, const QString &rowCtrl = QString())
{
    auto band = std::make_unique<CReportBand>();
    band->Kind = kind;
    band->Height = heightMm;
    band->RowCtrl = rowCtrl;
    page.Bands.push_back(std::move(band));
    return *page.Bands.back();
}

// Orders "A1", "O'Brien" and "B2"; 50 lines 1..50 of items "件n" (line 7 "螺丝'M3"), price n*1.25,
// quantity n % 10, the first three lines and line 9 of order O'Brien, lines 4 and 5 of B2, the
// rest of A1.
inline bool SeedOrders(CDbConnection &db)
{
    exec(db, QStringLiteral("drop table RptLine"));
    exec(db, QStringLiteral("drop table RptOrder"));
    if (!exec(db, QStringLiteral("create table RptOrder (No varchar(20) primary key, Customer varchar(50), "
                                 "Amount float)"))
        || !exec(db, QStringLiteral("create table RptLine (ID int primary key, OrderNo varchar(20), "
                                    "Item varchar(50), Price float, Qty int)"))
        || !exec(db, QStringLiteral("insert into RptOrder values ('A1','甲',10.5), ('O''Brien','乙',20.25), "
                                    "('B2','丙',5)")))
        return false;
    QStringList values;
    for (int n = 1; n <= 50; ++n) {
        const QString order = (n <= 3 || n == 9) ? QStringLiteral("O''Brien")
            : (n == 4 || n == 5)                  ? QStringLiteral("B2")
                                                  : QStringLiteral("A1");
        const QString item = n == 7 ? QStringLiteral("螺丝''M3") : QStringLiteral("件%1").arg(n);
        values << QStringLiteral("(%1,'%2','%3',%4,%5)").arg(n).arg(order, item).arg(n * 1.25).arg(n % 10);
    }
    return exec(db, QStringLiteral("insert into RptLine values ") + values.join(u','));
}

inline bool StoreTemplate(CDbConnection &db, int id, const CReportPage &page, int parent = 1)
{
    exec(db, QStringLiteral("delete from model where ID=%1").arg(id));
    if (!exec(db, QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                 "values(%1,%2,'报表%1',4,0)").arg(id).arg(parent)))
        return false;
    CADORecordset rs(&db);
    if (!rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id)))
        return false;
    rs.Edit();
    return rs.SetFieldObject(DesignFromPage(page).get(), QStringLiteral("ShowObject")) && rs.Update();
}

// The document indented, one element a line, so that goldens read and diff line by line.
inline QString Indented(const QString &document)
{
    QXmlStreamReader reader(document);
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isWhitespace() || reader.isStartDocument() || reader.isEndDocument())
            continue;
        writer.writeCurrentToken(reader);
    }
    return reader.hasError() ? QStringLiteral("<unreadable: %1>").arg(reader.errorString())
                             : out.trimmed() + u'\n';
}

// Compares the page list with the golden of that name; a differing result is written to
// <build>/tests/report-actual/<name>.xml.
inline bool MatchesGolden(const QString &name, const QString &document)
{
    const QString actual = Indented(document);
    QFile golden(qEnvironmentVariable("LUMO_SOURCE_DIR") + QStringLiteral("/tests/report/goldens/")
                 + name + QStringLiteral(".xml"));
    if (golden.open(QIODevice::ReadOnly) && QString::fromUtf8(golden.readAll()) == actual)
        return true;
    const QString folder = qEnvironmentVariable("LUMO_BIN_DIR") + QStringLiteral("/../tests/report-actual");
    QDir().mkpath(folder);
    QFile out(folder + u'/' + name + QStringLiteral(".xml"));
    if (out.open(QIODevice::WriteOnly))
        out.write(actual.toUtf8());
    qWarning("page list %s differs from its golden; written to %s", qPrintable(name),
             qPrintable(out.fileName()));
    return false;
}

} // namespace report
