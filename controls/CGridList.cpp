/*
 * Shows the rows of a query with a check box in column 0 and keeps a ";" list of the ticked rows'
 * texts. CreateCtrl builds the columns from ShowFormat; Reload empties the table and posts the
 * query, and onSocketReturn fills in the rows when the reply comes. The value outlives a reload:
 * m_strValue stays, and checkMatchingRows ticks the rows that match it again. m_bFilling is set
 * while rows are filled or ticked in bulk, so that onItemChanged does not take those changes for
 * the user's.
 */
#include "controls/CGridList.h"

#include "controls/ControlContract.h"
#include "controls/FilterCondition.h"
#include "foundation/ParamFilling.h"
#include "controls/OptionSource.h"
#include "controls/RecordRows.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "foundation/BuiltIns.h"
#include "foundation/MessageType.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"

#include <QHeaderView>
#include <QXmlStreamWriter>

CGridList::CGridList(QWidget *parent)
    : QTableWidget(parent)
{
    SetUpReportList(this);
    setStyleSheet(QStringLiteral("QTableWidget { background: rgb(247,247,255); color: rgb(0,0,255); }"));
    connect(this, &QTableWidget::itemChanged, this, &CGridList::onItemChanged);
}

bool CGridList::CreateCtrl(const QRect &rect, QWidget *parent)
{
    if (!PlaceControl(this, parent, rect, &m_nControlId))
        return false;
    setFrameStyle(QFrame::Box | QFrame::Plain);
    m_Columns.clear();
    m_nValueColumn = -1;
    QList<XmlItem> items;
    if (ReadXmlItems(ShowFormat, &items)) {
        for (const XmlItem &item : std::as_const(items)) {
            ShownColumn column;
            column.field = item.text;
            const QString width = item.attribute(QStringLiteral("WIDTH"));
            // A missing WIDTH gives 100 pixels, while text that is not a number gives 0, as toInt
            // returns.
            column.width = width.isEmpty() ? 100 : width.toInt();
            // XML attribute names are case-sensitive, so both spellings are looked for; "Type"
            // wins when an item has both.
            column.type = item.attributes.hasAttribute(QLatin1String("Type"))
                ? item.intAttribute(QStringLiteral("Type"))
                : item.intAttribute(QStringLiteral("TYPE"));
            m_Columns.append(column);
        }
    }
    // Table columns are one higher than the index in m_Columns, because the check box takes column
    // 0. With fields A and B and ValueField B, m_nValueColumn becomes 2. It stays -1 without a
    // match, and of several equal fields the first counts.
    setColumnCount(int(m_Columns.size()) + 1);
    setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    setColumnWidth(0, 20);
    for (int i = 0; i < m_Columns.size(); ++i) {
        auto *header = new QTableWidgetItem(m_Columns.at(i).field);
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setHorizontalHeaderItem(i + 1, header);
        setColumnWidth(i + 1, m_Columns.at(i).width);
        if (m_Columns.at(i).field == ValueField && m_nValueColumn < 0)
            m_nValueColumn = i + 1;
    }
    show();
    return true;
}

bool CGridList::IsRowChecked(int row) const
{
    const QTableWidgetItem *box = item(row, 0);
    return box && box->checkState() == Qt::Checked;
}

// A changed state fires itemChanged, so outside a bulk fill onItemChanged updates the value just
// as for a click. A row without a box is skipped.
void CGridList::SetRowChecked(int row, bool checked)
{
    if (QTableWidgetItem *box = item(row, 0))
        box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CGridList::onItemChanged(QTableWidgetItem *changed)
{
    if (m_bFilling || !changed || changed->column() != 0 || m_nValueColumn < 0)
        return;
    const QTableWidgetItem *cell = item(changed->row(), m_nValueColumn);
    const QString text = cell ? cell->text() : QString();
    // The value's ";" parts are compared whole: '12' then '1' gives '12;1'.
    QStringList parts = m_strValue.isEmpty() ? QStringList() : m_strValue.split(u';');
    // From "12;7", unticking the row of 7 leaves "12", and ticking a row whose text is already in
    // the value adds nothing.
    if (changed->checkState() == Qt::Checked) {
        if (!parts.contains(text))
            parts.append(text);
    } else {
        parts.removeAll(text);
    }
    m_strValue = parts.join(u';');
}

// Parts without a loaded row stay in m_strValue: with "12;7" and only 7 and 3 loaded, 7 is ticked,
// and a click on 3 then gives "12;7;3".
void CGridList::checkMatchingRows()
{
    if (m_nValueColumn < 0)
        return;
    const QStringList parts = m_strValue.split(u';');
    m_bFilling = true;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, m_nValueColumn);
        if (cell && parts.contains(cell->text()))
            SetRowChecked(row, true);
    }
    m_bFilling = false;
}

void CGridList::SetValue(const QString &value)
{
    if (m_nValueColumn < 0)
        return;
    m_strValue = value;
    checkMatchingRows();
}

// Repeated texts are entered once, and parts of the old value that belong to no loaded row are
// dropped: "12;7" with rows 7 and 3 becomes "7;3". Without a value column only the boxes change.
void CGridList::setAllChecked(bool checked)
{
    // The value follows the marks: every row's text, or nothing.
    QStringList parts;
    m_bFilling = true;
    for (int row = 0; row < rowCount(); ++row) {
        SetRowChecked(row, checked);
        const QTableWidgetItem *cell = m_nValueColumn < 0 ? nullptr : item(row, m_nValueColumn);
        if (checked && cell && !parts.contains(cell->text()))
            parts.append(cell->text());
    }
    m_bFilling = false;
    if (m_nValueColumn >= 0)
        m_strValue = parts.join(u';');
}

// The rows go before anything is tested, so a statement that is empty or refused leaves an empty
// list. m_strFilter is kept between calls, so a plain refresh repeats the last filter.
void CGridList::Reload()
{
    setRowCount(0);
    if (DataSql.isEmpty() || !IsOptionStatement(DataSql))
        return;
    // The values travel beside the designer's statement and the filter goes to its placeholder
    // (where it has one in code): the data service puts both in, in one pass with the built-ins,
    // so that neither a value nor the filter's text is read as a built-in.
    CSendData request;
    if (!OptionQueryFromWindow(DataSql, parentWidget(), false, &request))
        return;
    if (!FilterMacros(DataSql, QString(), ParamLiteral::Sql).isEmpty())
        request.Filter = m_strFilter;
    // Tag 1 is the one onSocketReturn expects before it fills in rows.
    PostRequest(1, request, this);
}

// The condition is built in a local variable, so when none results the old filter and the loaded
// rows both stay.
int CGridList::fuzzyFilter(const MessageArgs &args)
{
    QString condition;
    if (!FuzzyFilterCondition(args, WindowValueLookup(parentWidget()), this, &condition))
        return 0;
    m_strFilter = condition;
    Reload();
    return 1;
}

int CGridList::advancedFilter()
{
    QList<QPair<QString, int>> fields;
    for (const ShownColumn &column : std::as_const(m_Columns))
        fields.append({column.field, column.type});
    QString condition;
    // The function is tested first because calling an empty std::function throws. When the dialog
    // is not confirmed, the old filter and rows stay.
    if (!RunAdvancedFilter || !RunAdvancedFilter(this, FilterFieldList(fields), &condition))
        return 0;
    m_strFilter = condition;
    Reload();
    return 1;
}

bool CGridList::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CGridList::onDataChange, &CGridList::onSocketReturn)
        || QTableWidget::event(e);
}

// HandleCommonCommand goes first, and the switch sees only what it leaves. args can be null, so a
// case has to test it before reading from it.
LRESULT CGridList::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleCommonCommand(this, code))
        return 1;
    switch (code) {
    case MT_REFRESH:
        Reload();
        return 1;
    case MT_FUZZY_FILTER:
        return args ? fuzzyFilter(*args) : 0;
    case MT_ADVANCED_FILTER:
        return advancedFilter();
    case MT_SET_VALUE:
        SetValue(args ? args->Value : QString());
        return 1;
    case MT_GET_VALUE:
        return Answer(args, GetValue());
    case MT_SELECT_ALL:
        // Without this test an empty table would replace the value with an empty one, since
        // setAllChecked rebuilds it from the loaded rows.
        if (rowCount() > 0)
            setAllChecked(true);
        return 1;
    case MT_SELECT_NONE:
        if (rowCount() > 0)
            setAllChecked(false);
        return 1;
    default:
        return 0;
    }
}

void CGridList::onSocketReturn(int tag, const CGetData *reply)
{
    if (!reply)
        return;
    // The message of a failed request is shown whatever its tag. Rows are filled in only for tag 1
    // with Status 1; after a failure the table stays as Reload left it.
    if (reply->Status == 0 && !reply->Message.isEmpty())
        platform::prompt().messageBox(this, reply->Message, res::AFX_IDS_APP_TITLE,
                                      platform::MB_OK);
    if (tag != 1 || reply->Status != 1)
        return;
    QList<DataReplyColumn> columns;
    QList<RecordRow> rows;
    if (!ReadRecordRows(reply->DataXml, &columns, &rows))
        return;
    m_bFilling = true;
    // Cleared again although Reload did so: two reloads in a row can bring two replies, and the
    // later must replace the earlier rows, not add to them.
    setRowCount(0);
    for (const RecordRow &record : std::as_const(rows)) {
        const int row = rowCount();
        insertRow(row);
        auto *box = new QTableWidgetItem;
        // Without ItemIsEditable the box cell can be ticked but opens no text editor.
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        box->setCheckState(Qt::Unchecked);
        setItem(row, 0, box);
        for (int i = 0; i < m_Columns.size(); ++i)
            setItem(row, i + 1, new QTableWidgetItem(record.cell(m_Columns.at(i).field)));
    }
    m_bFilling = false;
    // New boxes start unticked, so the marks are restored from the value once all rows are in.
    checkMatchingRows();
}
