#include "designer/ColumnFormatList.h"

#include "controls/CEditListCtrl.h"
#include "designer/ReportListLook.h"
#include "foundation/XmlItems.h"

#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// The attributes of the columns after "字段", in column order.
const char *const kFormatAttributes[] = {"WIDTH", "PRECISION", "DATEFORMAT", "TYPE"};

int formatColumns(const CEditListCtrl *list)
{
    return std::min(int(list->columnCount()) - 1, 4);
}

} // namespace

void SetUpColumnFormatList(CEditListCtrl *list, const QList<int> &widths, bool withType)
{
    QStringList titles = {QStringLiteral("字段"), QStringLiteral("列宽度"), QStringLiteral("列精度"),
                          QStringLiteral("日期格式")};
    QList<int> shown = widths.mid(0, 4);
    if (withType) {
        titles << QStringLiteral("字段类型");
        shown << 0;
    }
    SetReportListLook(list, titles, shown);
    list->m_nColumnCount = int(titles.size());
    list->m_bEditLabels = true;
    list->m_ReadOnlyColumns = {0};
    list->SetColumnComboItems(2, {QString(), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                  QStringLiteral("6")});
    list->SetColumnComboItems(3, {QString(), QStringLiteral("日期"), QStringLiteral("日期时间"),
                                  QStringLiteral("时间")});
}

void FillColumnFormatRows(CEditListCtrl *list, const QList<DataReplyColumn> &columns)
{
    list->setRowCount(0);
    for (const DataReplyColumn &column : columns) {
        QStringList cells = {column.name, QString(), QString(), QString()};
        if (list->columnCount() > 4)
            cells << QString::number(column.type);
        SetReportListRow(list, -1, cells);
    }
}

void LoadColumnFormatRows(CEditListCtrl *list, const QString &document)
{
    list->setRowCount(0);
    QList<XmlItem> items;
    if (document.isEmpty() || !ReadXmlItems(document, &items))
        return;
    for (const XmlItem &item : std::as_const(items)) {
        QStringList cells = {item.text};
        for (int i = 0; i < formatColumns(list); ++i)
            cells << item.attribute(QLatin1String(kFormatAttributes[i]));
        SetReportListRow(list, -1, cells);
    }
}

void CopySavedColumnFormats(CEditListCtrl *list, const QString &document)
{
    QList<XmlItem> items;
    if (document.isEmpty() || !ReadXmlItems(document, &items))
        return;
    for (const XmlItem &item : std::as_const(items)) {
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->GetCellText(row, 0) != item.text)
                continue;
            // The type stays the one the statement gave.
            for (int i = 0; i < 3; ++i)
                list->SetCellText(item.attribute(QLatin1String(kFormatAttributes[i])), row, i + 1);
        }
    }
}

QString ColumnFormatText(const CEditListCtrl *list)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartElement(QStringLiteral("ITEM"));
    for (int row = 0; row < list->rowCount(); ++row) {
        xml.writeStartElement(QStringLiteral("ITEM"));
        for (int i = 0; i < formatColumns(list); ++i)
            xml.writeAttribute(QLatin1String(kFormatAttributes[i]), list->GetCellText(row, i + 1));
        WriteXmlText(xml, list->GetCellText(row, 0));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return text;
}
