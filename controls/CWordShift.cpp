/*
 * Lets the user pick a record for an entry control: queries one page of records matching a search
 * text, lists them and sends the chosen row's fields to the window holding the control.
 * StartLookup must come first, as it stores the statements and fixes the other controls' values
 * that RunQuery uses for each page. RunQuery keeps the raw reply in m_strResult and its columns in
 * m_Columns, while the list shows only the display fields. accept either repeats the search or
 * hands the marked row to takeRow, which reads it again from m_strResult, so the list and that
 * reply must keep the same row order.
 */
#include "controls/CWordShift.h"

#include "controls/CEditListCtrl.h"
#include "controls/ControlContract.h"
#include "controls/RecordRows.h"
#include "data/CGetData.h"
#include "data/ColumnDateText.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "platform/db/DbValue.h"
#include "res/Strings.h"
#include "foundation/DebugText.h"
#include "foundation/MessageType.h"
#include "foundation/NumberText.h"
#include "foundation/ParamFilling.h"
#include "foundation/ProcessFacts.h"
#include "foundation/SafeLiteral.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace {

constexpr int kLookupPageSize = 20;
constexpr int kLookupColumnWidth = 80;

bool isLookupNumberType(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 131;
}

bool isLookupDateType(int type)
{
    return type == 7 || type == 133 || type == 134 || type == 135;
}

} // namespace

// Used for the list and for the values sent to the window, so both show the same text. A date
// column leaves an empty value empty, while a number column converts even an empty one. Types in
// neither set pass through unchanged.
QString FormatLookupCell(const LookupColumn &column, const QString &value)
{
    if (isLookupNumberType(column.type)) {
        // Precision 0 means "not set" here: with precision 0 and SoftPrecision 2 a number gets 2
        // decimals, with precision 3 it gets 3.
        const int decimals = column.precision > 0 ? column.precision : g_process.SoftPrecision;
        return FormatDecimal(LeadingDouble(value), decimals);
    }
    if (isLookupDateType(column.type) && !value.isEmpty())
        return FormatDateByColumn(value, column.type, column.dateFormat);
    return value;
}

CWordShift::CWordShift(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("辅助录入"));
    m_pEditName = new QLineEdit(this);
    m_pEditName->setReadOnly(true);
    m_pEditName->setMaximumWidth(90);
    m_pSearch = new QLineEdit(this);
    auto *query = new QPushButton(QStringLiteral("查询"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press this
    // one. With it off here and in the button helper below, Enter in the search box goes to the
    // default button, 确定, and so to accept.
    query->setAutoDefault(false);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_pEditName);
    searchRow->addWidget(m_pSearch, 1);
    searchRow->addWidget(query);

    m_pList = new CEditListCtrl(this);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->verticalHeader()->hide();
    QPalette colours = m_pList->palette();
    colours.setColor(QPalette::Base, QColor(247, 247, 255));
    colours.setColor(QPalette::Text, QColor(0, 0, 255));
    m_pList->setPalette(colours);

    m_pRecordCount = new QLabel(QStringLiteral("0"), this);
    m_pPageCount = new QLabel(QStringLiteral("0"), this);
    m_pCurPage = new QLabel(QStringLiteral("1"), this);
    auto *counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("符合条件记录共"), this));
    counts->addWidget(m_pRecordCount);
    counts->addWidget(new QLabel(QStringLiteral("条,分为"), this));
    counts->addWidget(m_pPageCount);
    counts->addWidget(new QLabel(QStringLiteral("页,当前为第"), this));
    counts->addWidget(m_pCurPage);
    counts->addWidget(new QLabel(QStringLiteral("页"), this));
    counts->addStretch(1);

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString &text, void (CWordShift::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("首页"), &CWordShift::OnFirstPage);
    button(QStringLiteral("上一页"), &CWordShift::OnPreviousPage);
    button(QStringLiteral("下一页"), &CWordShift::OnNextPage);
    button(QStringLiteral("尾页"), &CWordShift::OnLastPage);
    buttons->addStretch(1);
    QPushButton *ok = button(QStringLiteral("确定"), &CWordShift::accept);
    ok->setDefault(true);
    button(QStringLiteral("取消"), &CWordShift::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_pList, 1);
    layout->addLayout(counts);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(query, &QPushButton::clicked, this, &CWordShift::OnQuery);
    // textChanged also fires when the program sets the text, so showFields can raise this flag as
    // well as the user's typing.
    connect(m_pSearch, &QLineEdit::textChanged, this, [this] { m_nSearchChanged = 1; });
    connect(m_pList, &QAbstractItemView::doubleClicked, this, &CWordShift::onListDoubleClicked);
    m_pList->installEventFilter(this);
}

bool CWordShift::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != m_pList || e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    // The list marks rows as a list of records does: Home and End mark the first and the last
    // row of the page; the arrow keys only move the editable list's current cell, which has no
    // editor here, so the marked row stays.
    switch (static_cast<QKeyEvent *>(e)->key()) {
    // On an empty page the key is still consumed, and nothing is marked.
    case Qt::Key_Home:
    case Qt::Key_End:
        if (m_pList->rowCount() > 0)
            m_pList->selectRow(static_cast<QKeyEvent *>(e)->key() == Qt::Key_Home
                                   ? 0
                                   : m_pList->rowCount() - 1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// The window is the parent of the owner control. With no owner or no parent the answer is an empty
// string, so the caller can't tell it from an empty value.
QString CWordShift::askWindow(const QString &name) const
{
    QWidget *window = m_pOwner ? m_pOwner->parentWidget() : nullptr;
    return window ? AskWindowValue(window, name) : QString();
}

void CWordShift::StartLookup(const LookupRequest &request)
{
    m_strEditName = request.Name;
    m_pEditName->setText(m_strEditName);
    m_strSql = request.Sql;
    m_strCountSql = request.CountSql;
    m_strDisplayFields = request.DisplayFields;
    m_strReplacements = request.Replacements;
    m_strFieldFormats = request.FieldFormats;
    m_nReplaceMode = request.Mode;
    m_strSearch = request.Text;
    // An empty column table tells RunQuery that the next reply starts a new lookup and must fill
    // it.
    m_Columns.clear();
    // A marker the statement holds besides its "?name" parameters is one nobody can fill. It is
    // looked for before any value goes in, so a value holding "?" never stops the query.
    QString unfilled = m_strSql;
    const QStringList names = ExtractParamNames(m_strSql).split(u';', Qt::SkipEmptyParts);
    // Each known "?name" is cut out of a copy. From "Code = ?Code AND Kind = ?" only the bare "?"
    // remains, so m_bUnfilled becomes true and RunQuery sends nothing.
    for (const QString &name : names)
        ReplaceWholeWord(unfilled, ParamMarker + name, QString(), 0);
    m_bUnfilled = unfilled.contains(ParamMarker);
    // The other controls' values are fixed for every page of this lookup; they travel beside the
    // statements with the search text (RunQuery).
    m_DesignSql = m_strSql;
    m_DesignCountSql = m_strCountSql;
    // The control's own name is left out because its value is the search text, which changes
    // between queries.
    m_FixedValues = NamedValues();
    for (const QString &name : names)
        if (name != m_strEditName)
            m_FixedValues.insert(name, askWindow(name));
    // Opens directly below the given rectangle: top 100 and height 24 put the dialog at y 124.
    move(request.ScreenRect.left(), request.ScreenRect.top() + request.ScreenRect.height());
    RunQuery(1);
    m_pSearch->setFocus();
    m_pSearch->selectAll();
}

// Loads one page and replaces the list. The list is emptied first, so after an early return no row
// can be marked, although m_strResult and the page numbers still belong to the previous reply. The
// dialog is shown only after a successful reply.
void CWordShift::RunQuery(int page)
{
    m_pList->setRowCount(0);
    m_pList->setColumnCount(0);
    m_pList->m_nColumnCount = 0;
    if (m_DesignSql.isEmpty())
        return;
    if (m_bUnfilled) {
        SendDebugText(QStringLiteral("参数不全:") + m_DesignSql);
        return;
    }
    // The search text and the window's values travel beside the designer's statements, as a
    // grid's do: the data service puts them in as values, in one pass with the built-ins, so that
    // a search for "CurUser()" searches for that text.
    const ReferenceLookup values = [this](const QString &name) -> std::optional<QString> {
        // This is the text of the last search, not what stands in the box now, so paging stays
        // within the same result.
        if (name == m_strEditName)
            return m_strSearch;
        // Only names in the main statement were fixed by StartLookup. A name that occurs only in
        // the count statement is asked of the window at each query.
        if (std::optional<QString> fixed = m_FixedValues.find(name))
            return fixed;
        return askWindow(name);
    };
    CSendData request;
    request.Command = REQ_QUERY;
    request.CtrlName = m_strEditName;
    request.Sql = m_DesignSql;
    request.CountSql = m_DesignCountSql;
    request.Contents = StatementValues(QStringList{m_DesignSql, m_DesignCountSql}, values, nullptr);
    request.PageSize = kLookupPageSize;
    request.PageIndex = page;
    request.BinaryAsBuffers = 0;
    CGetData reply;
    // The dialog may be destroyed while the request waits, so alive is tested before a member is
    // touched again.
    QPointer<CWordShift> alive(this);
    // A statement the data service refuses (a value where none can stand) is said in the box
    // of a failed request.
    if (!SendRequest(reply, request) || !alive || reply.Status != 1)
        return;
    // The page number is taken from the reply, not from the request, and the paging buttons count
    // from it.
    m_nCurPage = reply.PageIndex;
    m_nRecordCount = reply.RecordCount;
    m_nPageCount = reply.PageCount;
    showFields();
    m_strResult = reply.DataXml;

    QList<DataReplyColumn> columns;
    QList<RecordRow> rows;
    ReadRecordRows(m_strResult, &columns, &rows);
    // Must be read before the loop: the first append makes m_Columns non-empty, and testing it
    // inside would keep only the first column. Later pages reuse the table. Columns that are not
    // displayed are entered too, because takeRow needs their formats.
    const bool fresh = m_Columns.isEmpty();
    QStringList headings;
    for (const DataReplyColumn &column : std::as_const(columns)) {
        if (fresh)
            m_Columns.append({column.name, column.type, kLookupColumnWidth, 0, QString()});
        if (m_strDisplayFields.contains(column.name)) {
            headings << column.name;
            m_pList->setColumnCount(int(headings.size()));
            m_pList->setHorizontalHeaderItem(int(headings.size()) - 1,
                                             new QTableWidgetItem(column.name));
            m_pList->setColumnWidth(int(headings.size()) - 1, kLookupColumnWidth);
            ++m_pList->m_nColumnCount;
        }
    }
    // Has to run after the headings exist, since it sets their widths, and before the cells are
    // filled, since they use its precision and date format.
    applyFieldFormats();

    QString ownValue;
    m_pList->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < headings.size(); ++c) {
            const QString &field = headings.at(c);
            QString text = rows.at(r).cell(field);
            if (field == m_strEditName)
                ownValue = text;
            for (const LookupColumn &entry : std::as_const(m_Columns))
                if (entry.name == field) {
                    text = FormatLookupCell(entry, text);
                    break;
                }
            auto *item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            m_pList->setItem(r, c, item);
        }
    }
    show();
    raise();
    // A single exact match is taken without asking: search "A01", one record, and "A01" in the
    // control's own field. The comparison uses the unformatted value, which is known only if that
    // field is displayed. If m_nSearchChanged is still set, accept queries once more, and the
    // match in that second reply is what gets taken.
    if (m_nRecordCount == 1 && m_nReplaceMode == 1 && m_strSearch == ownValue
        && m_pList->rowCount() > 0) {
        m_pList->selectRow(0);
        accept();
    }
}

// Text typed but not yet searched is replaced by the text of the query just run, for example after
// turning a page.
void CWordShift::showFields()
{
    m_pRecordCount->setText(QString::number(m_nRecordCount));
    m_pPageCount->setText(QString::number(m_nPageCount));
    m_pCurPage->setText(QString::number(m_nCurPage));
    // Putting a different text into the box counts as a change of the search.
    if (m_pSearch->text() != m_strSearch)
        m_pSearch->setText(m_strSearch);
}

// Matches each format to a column by name. It runs for every successful reply because RunQuery
// rebuilds the list columns at the default width. A WIDTH of 0 or less gives 80, and a PRECISION
// of 0 or less gives SoftPrecision. Columns not in the list keep their format for takeRow.
void CWordShift::applyFieldFormats()
{
    QList<XmlItem> formats;
    if (!ReadXmlItems(m_strFieldFormats, &formats))
        return;
    for (const XmlItem &format : std::as_const(formats)) {
        for (LookupColumn &entry : m_Columns) {
            if (entry.name != format.text)
                continue;
            const int width = format.intAttribute(QStringLiteral("WIDTH"));
            entry.width = width > 0 ? width : kLookupColumnWidth;
            const int precision = format.intAttribute(QStringLiteral("PRECISION"));
            entry.precision = precision > 0 ? precision : g_process.SoftPrecision;
            entry.dateFormat = format.attribute(QStringLiteral("DATEFORMAT"));
            for (int c = 0; c < m_pList->columnCount(); ++c)
                if (m_pList->GetColumnText(c) == entry.name)
                    m_pList->setColumnWidth(c, entry.width);
        }
    }
}

void CWordShift::OnQuery()
{
    m_strSearch = m_pSearch->text();
    RunQuery(1);
    // With the flag cleared, the next 确定 takes the marked row instead of searching again.
    m_nSearchChanged = 0;
}

void CWordShift::OnFirstPage()
{
    if (m_nPageCount > 1 && m_nCurPage != 1)
        RunQuery(1);
}

void CWordShift::OnPreviousPage()
{
    // In 64 bits: the page numbers come from the reply.
    const qint64 page = qint64(m_nCurPage) - 1;
    if (page > 0 && page <= m_nPageCount)
        RunQuery(int(page));
}

void CWordShift::OnNextPage()
{
    // On page 3 of 3 this gives 4 and nothing is sent. A page that passes the test is no larger
    // than m_nPageCount, so the cast back to int loses nothing.
    const qint64 page = qint64(m_nCurPage) + 1;
    if (page > 0 && page <= m_nPageCount)
        RunQuery(int(page));
}

void CWordShift::OnLastPage()
{
    if (m_nPageCount > 0 && m_nPageCount != m_nCurPage)
        RunQuery(m_nPageCount);
}

// Row index within the current page, or -1 when nothing is marked. It is also the index of the
// record in m_strResult.
int CWordShift::markedRow() const
{
    const QModelIndexList rows = m_pList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CWordShift::accept()
{
    // A changed search text comes first: 确定 then runs the new search and leaves the dialog open,
    // since the marked row belongs to the old result.
    if (m_nSearchChanged) {
        m_strSearch = m_pSearch->text();
        m_nSearchChanged = 0;
        RunQuery(1);
        return;
    }
    const int row = markedRow();
    if (row < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择要辅助录入的行"),
                                      res::AFX_IDS_APP_TITLE, platform::MB_OK);
        return;
    }
    takeRow(row);
}

// Builds a Contents document with one ITEM per replacement pair and sends it to the window. The
// record comes from the stored reply because the list lacks the fields that are not displayed.
void CWordShift::takeRow(int row)
{
    QList<DataReplyColumn> columns;
    QList<RecordRow> rows;
    ReadRecordRows(m_strResult, &columns, &rows);
    if (row >= rows.size())
        return;
    const RecordRow &record = rows.at(row);
    QString document;
    QXmlStreamWriter writer(&document);
    writer.writeStartElement(QStringLiteral("Contents"));
    // Pairs read "control=field" and are separated by ";". With "Code=ItemNo" and a record whose
    // ItemNo is the text A01, the ITEM has the KEY Code and the text A01.
    QString pairs = m_strReplacements;
    while (!pairs.isEmpty()) {
        const QString pair = PopToken(pairs, QStringLiteral(";"));
        const qsizetype eq = pair.indexOf(u'=');
        const QString control = eq < 0 ? pair : pair.left(eq);
        const QString field = eq < 0 ? QString() : pair.mid(eq + 1);
        bool found = false;
        const QString text = record.cell(field, &found);
        // A field the record lacks yields no ITEM, so the document says nothing about that
        // control, rather than giving it an empty value.
        if (!found)
            continue;
        LookupColumn format;
        format.name = field;
        for (const LookupColumn &entry : std::as_const(m_Columns))
            if (entry.name == field) {
                format = entry;
                break;
            }
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), control);
        WriteXmlText(writer, FormatLookupCell(format, text));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    // The window's handling of the message may destroy this dialog. Without a window nothing is
    // sent, but the dialog still closes as accepted.
    QPointer<CWordShift> alive(this);
    if (QWidget *window = m_pOwner ? m_pOwner->parentWidget() : nullptr) {
        MessageArgs args;
        args.Value = document;
        args.Sender = this;
        SendMessage(window, WM_DATACHANGE, MT_SET_VALUE, LPARAM(&args));
    }
    // The base class is named explicitly because the override would start taking the row again.
    if (alive)
        QDialog::accept();
}

void CWordShift::onListDoubleClicked()
{
    // The editable list reports a plain double click twice: only every other report acts.
    if (m_nDoubleClick) {
        // Without a marked row the double click is dropped silently, where accept would show its
        // message box.
        if (markedRow() >= 0)
            accept();
        m_nDoubleClick = 0;
    } else {
        m_nDoubleClick = 1;
    }
}

void CWordShift::closeEvent(QCloseEvent *e)
{
    m_strSql.clear();
    // An empty m_DesignSql makes a later RunQuery stop before sending, until StartLookup sets the
    // statements again.
    m_DesignSql.clear();
    m_strReplacements.clear();
    m_strDisplayFields.clear();
    m_strSearch.clear();
    m_strResult.clear();
    QDialog::closeEvent(e);
}
