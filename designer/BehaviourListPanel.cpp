/*
 * Shows a behaviour document as a table and writes the table back as a document. One column
 * description per kind drives everything: Load and Text map cells to attributes with it, and OnAdd
 * and OnEdit use it to find the code columns. A cell's index is therefore its column's index
 * throughout. The rows live only in the list control, so Text gives whatever the table holds at
 * that moment, and edits reach the host only when it asks for that text.
 */
#include "designer/BehaviourListPanel.h"

#include "controls/CEditListCtrl.h"
#include "designer/PropertyHelpers.h"
#include "foundation/XmlItems.h"
#include "platform/TextConvert.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace {

// One column of a kind: its title, width and the ITEM attribute it holds (empty: the ITEM text).
struct BehaviourColumn {
    const char *title;
    int width;
    const char *attribute;
    // Marks a cell that holds a number: it starts as "-1" in an added row and is reduced to its
    // number before editing.
    bool code;
};

// The order here is also the order of the cells passed to the entry editors and of the attributes
// written by Text, so moving a column means changing the matching editor too. Each kind has one
// column with an empty attribute, because an ITEM has a single text.
QList<BehaviourColumn> columnsOf(BehaviourKind kind)
{
    switch (kind) {
    case BehaviourKind::MsgQueue:
        return {{"接收控件", 80, "ACCEPT", false},
                {"发送条件", 80, "SENDCON", true},
                {"消息类型", 80, "MESSAGETYPE", true},
                {"消息参数", 80, "MESSAGEPAR", false},
                {"表达式", 160, "", false}};
    case BehaviourKind::ActionMsgQueue:
        return {{"接收控件", 80, "ACCEPT", false},
                {"发送条件", 80, "SENDCON", true},
                {"消息类型", 80, "MESSAGETYPE", true},
                {"消息参数", 80, "", false}};
    case BehaviourKind::VerifyList:
        return {{"名称", 80, "NAME", false},
                {"执行语句", 160, "", false},
                {"提示类型", 80, "TIPTYPE", true},
                {"提示条件", 80, "TIPCONDITION", true},
                {"提示语句", 160, "TIPCONTENTS", false},
                {"执行引擎", 80, "ENGINE", true}};
    case BehaviourKind::CalcList:
        return {{"名称", 80, "NAME", false},
                {"结果控件", 80, "RESULT", false},
                {"执行引擎", 80, "ENGINE", true},
                {"计算公式", 160, "", false}};
    }
    // Reached only by a value outside the enumeration; the panel then has no columns.
    return {};
}

} // namespace

QStringList BehaviourColumns(BehaviourKind kind)
{
    QStringList titles;
    for (const BehaviourColumn &c : columnsOf(kind))
        titles << QString::fromUtf8(c.title);
    return titles;
}

BehaviourListPanel::BehaviourListPanel(BehaviourKind kind, const QString &listId,
                                       const BehaviourButton &add, const BehaviourButton &edit,
                                       const BehaviourButton &remove, QWidget *parent,
                                       bool writeExpressionPar)
    : QWidget(parent), m_Kind(kind), m_bWriteExpressionPar(writeExpressionPar)
{
    m_pList = new CEditListCtrl(this);
    m_pList->setObjectName(listId);
    StyleReportList(m_pList);
    const QList<BehaviourColumn> columns = columnsOf(kind);
    m_pList->setColumnCount(int(columns.size()));
    m_pList->m_nColumnCount = int(columns.size());
    m_pList->setHorizontalHeaderLabels(BehaviourColumns(kind));
    for (int i = 0; i < columns.size(); ++i)
        m_pList->setColumnWidth(i, columns[i].width);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto makeButton = [&](const BehaviourButton &b, void (BehaviourListPanel::*slot)()) {
        auto *button = new QPushButton(b.label, this);
        button->setObjectName(b.id);
        // In a dialog a focused auto-default button takes over the Enter key; switched off, Enter
        // stays with the host's default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    };
    makeButton(add, &BehaviourListPanel::OnAdd);
    makeButton(edit, &BehaviourListPanel::OnEdit);
    makeButton(remove, &BehaviourListPanel::OnDelete);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pList);
    layout->addLayout(buttons);
}

void BehaviourListPanel::Load(const QString &document)
{
    m_pList->setRowCount(0);
    if (document.isEmpty())
        return;
    QList<XmlItem> items;
    if (!ReadXmlItems(document, &items))
        return;
    const QList<BehaviourColumn> columns = columnsOf(m_Kind);
    for (const XmlItem &item : items) {
        QStringList cells;
        // For a calculation, an ITEM with NAME "a", RESULT "b", ENGINE "1" and the text "x+y"
        // becomes the cells "a", "b", "1", "x+y".
        for (const BehaviourColumn &c : columns)
            cells << (*c.attribute ? item.attribute(QString::fromLatin1(c.attribute)) : item.text);
        AppendRow(cells);
    }
}

QString BehaviourListPanel::Text() const
{
    // Without rows there is no empty Contents element but no document at all, which Load takes
    // back as an empty list.
    if (RowCount() == 0)
        return QString();
    const QList<BehaviourColumn> columns = columnsOf(m_Kind);
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Contents"));
    for (int row = 0; row < RowCount(); ++row) {
        const QStringList cells = Row(row);
        w.writeStartElement(QStringLiteral("ITEM"));
        // The text column may stand before attribute columns, as the statement of a pre-check does
        // at index 1. The writer accepts attributes only directly after the start element, so the
        // text waits here until they are all out.
        QString itemText;
        for (int i = 0; i < columns.size(); ++i) {
            if (!*columns[i].attribute) {
                itemText = cells[i];
                continue;
            }
            w.writeAttribute(QString::fromLatin1(columns[i].attribute), cells[i]);
            // Pre-checks run before an action only, whatever moment the editor showed.
            if (m_Kind == BehaviourKind::VerifyList && i == 0)
                w.writeAttribute(QStringLiteral("TIME"), QStringLiteral("9"));
        }
        // Load has no column for this attribute, so a value in the loaded document is not carried
        // over; it is written empty.
        if (m_Kind == BehaviourKind::MsgQueue && m_bWriteExpressionPar)
            w.writeAttribute(QStringLiteral("EXPRESSIONPAR"), QString());
        // Carriage returns go out as "&#13;"; a bare one would come back from an XML parser as a
        // line feed.
        WriteXmlText(w, itemText);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return text;
}

int BehaviourListPanel::RowCount() const
{
    return m_pList->rowCount();
}

// Gives one cell for each table column, which lets Text and OnEdit index the result by column
// without checking its size.
QStringList BehaviourListPanel::Row(int row) const
{
    QStringList cells;
    for (int column = 0; column < m_pList->columnCount(); ++column)
        cells << m_pList->GetCellText(row, column);
    return cells;
}

void BehaviourListPanel::AppendRow(const QStringList &cells)
{
    const int row = m_pList->rowCount();
    m_pList->insertRow(row);
    setRow(row, cells);
}

// Fills every column of an existing row: missing cells become empty and surplus ones are ignored.
// Two cells for a row of four columns fill columns 0 and 1 and clear 2 and 3.
void BehaviourListPanel::setRow(int row, const QStringList &cells)
{
    for (int column = 0; column < m_pList->columnCount(); ++column) {
        auto *item = m_pList->item(row, column);
        // A row just inserted by AppendRow has no items yet; the table owns those set here.
        // Existing items are reused.
        if (!item) {
            item = new QTableWidgetItem;
            m_pList->setItem(row, column, item);
        }
        item->setText(column < cells.size() ? cells[column] : QString());
    }
}

void BehaviourListPanel::OnAdd()
{
    if (!m_Editor)
        return;
    const QList<BehaviourColumn> columns = columnsOf(m_Kind);
    QStringList cells;
    for (const BehaviourColumn &c : columns)
        cells << (c.code ? QStringLiteral("-1") : QString());
    // The row is created only after confirmation, so cancelling leaves no blank row behind.
    if (m_Editor(&cells))
        AppendRow(cells);
}

void BehaviourListPanel::OnEdit()
{
    const int row = m_pList->currentRow();
    // currentRow is -1 when the list has no current row.
    if (row < 0 || row >= RowCount() || !m_Editor)
        return;
    const QList<BehaviourColumn> columns = columnsOf(m_Kind);
    // The editor works on a copy. Cancelling also discards the number conversion below, so the
    // stored code texts stay as they were.
    QStringList cells = Row(row);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].code)
            cells[i] = QString::number(LeadingInt(cells[i]));
    }
    if (m_Editor(&cells))
        setRow(row, cells);
}

void BehaviourListPanel::OnDelete()
{
    const int row = m_pList->currentRow();
    if (row < 0 || row >= RowCount())
        return;
    // Removes the row without asking; the host's property text changes only once it takes Text
    // again.
    m_pList->removeRow(row);
}
