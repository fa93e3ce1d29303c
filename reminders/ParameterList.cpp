/*
 * Builds the two-column parameter table, appends rows to it and reads them back as name and value
 * pairs. The table itself is the only store: what the user typed is known only through
 * ParameterRows.
 */
#include "reminders/ParameterList.h"

#include <QHeaderView>
#include <QTableWidget>

QTableWidget *CreateParameterList(QWidget *parent, bool)
{
    auto *list = new QTableWidget(0, 2, parent);
    list->setObjectName(QStringLiteral("1000"));
    list->setHorizontalHeaderLabels({QStringLiteral("参数名称"), QStringLiteral("参数值")});
    list->setColumnWidth(0, 80);
    list->setColumnWidth(1, 80);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setStyleSheet(QStringLiteral("QTableWidget { background: rgb(247,247,255); color: rgb(0,0,255); }"));
    return list;
}

void AddParameterRow(QTableWidget *list, const QString &name, const QString &value, bool nameEditable)
{
    const int row = list->rowCount();
    list->insertRow(row);
    auto *nameItem = new QTableWidgetItem(name);
    // Clears just the editable flag, so a fixed name can still be selected and read.
    if (!nameEditable)
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
    list->setItem(row, 0, nameItem);
    list->setItem(row, 1, new QTableWidgetItem(value));
}

ParameterValues ParameterRows(const QTableWidget *list)
{
    ParameterValues rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QTableWidgetItem *name = list->item(row, 0);
        const QTableWidgetItem *value = list->item(row, 1);
        // A cell that has no item reads as an empty string, so the result keeps one pair for each
        // table row, in table order.
        rows.append({name ? name->text() : QString(), value ? value->text() : QString()});
    }
    return rows;
}
