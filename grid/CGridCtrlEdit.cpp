// Record editing through the panels' edit windows: add, edit, delete, the view window, the
// detail key update, and the replies that bring the saved record back into its row.
#include "grid/CGridCtrl.h"

#include "controls/RecordRows.h"
#include "controls/SaveTexts.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueList.h"
#include "data/PlainReason.h"
#include "data/ReadOnlyWindow.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "grid/GridDataText.h"
#include "platform/Messages.h"
#include "platform/XmlText.h"
#include "platform/db/AdoTypes.h"
#include "platform/Prompt.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

namespace {

const QString kNoTable = QStringLiteral("没有设置数据源表,无法增加数据!");
const QString kNoKey = QStringLiteral("没有设置主键,无法增加数据!");
const QString kNoAddWindow = QStringLiteral("没有设置新增窗口,无法增加数据!");
const QString kNoEditWindow = QStringLiteral("没有设置编辑窗口,无法修改数据!");
const QString kNoAddRight = QStringLiteral("您的权限不允许增加");
const QString kReadOnlyRight = ReadOnlyEditText();

// Takes the second part of a dash-separated reference as the number of the window: "Order-12"
// gives 12. A reference with no dash, or with text that is no number there, gives 0, which OnAdd
// and OnEdit refuse before a window is opened.
int modelIdOf(const QString &windowReference)
{
    return windowReference.section(QLatin1Char('-'), 1, 1).toInt();
}

// The value a window returned for a field: its controls are named by the designer, the fields
// by the engine, so the names are compared without regard to case.
QString windowValue(const QList<DataReplyCell> &values, const QString &field, bool *found)
{
    return CellText(values, field, found, Qt::CaseInsensitive);
}

} // namespace

int CGridCtrl::RunPopupWindow(int modelId, const QString &presets, QString *record,
                              const GridServices::WindowAcceptor &accept)
{
    // Without the service the result is 0, which is not IDOK, so RunSavingWindow takes it as a
    // cancelled window and saves nothing.
    return m_Services.OpenWindow ? m_Services.OpenWindow(this, modelId, presets, record, accept) : 0;
}

// Turns "City=edtCity;Kind=3" into a Contents document with one ITEM for each pair. The right side
// is first tried as the name of a control, asked for its value through the parent; when nobody
// delivers one, the right side itself is the value. Only the first "=" divides a pair, so "A=b=c"
// gives the name A and the text "b=c".
QString CGridCtrl::BuildPresetDocument(const QString &pairs)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const QString &pair : pairs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        const QString control = pair.section(QLatin1Char('='), 1);
        MessageArgs args;
        args.Target = control;
        // Delivered, not the text, tells an answer from none: a control that answers with an empty
        // value presets an empty value, not its own name.
        args.Delivered = 0;
        args.Sender = this;
        SendToParent(MT_GET_VALUE, args, true);
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), name);
        writer.writeCharacters(args.Delivered ? args.Value : control);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return text;
}

// Row 0 holds the column names, so each ITEM pairs a header's text with the value of the current
// row. The row is not checked here: OnEdit and OnOpenEditWindow first make sure that it lies
// between 1 and m_nRows - 1.
QString CGridCtrl::RecordDocument() const
{
    const int row = m_idCurrentCell.row;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    writer.writeTextElement(QStringLiteral("LIST"), DataList);
    writer.writeTextElement(QStringLiteral("KEY"), DataKeyField);
    writer.writeTextElement(QStringLiteral("VALUE"), GetFocusKeyValues());
    for (int col = 0; col < m_nCols; ++col) {
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), GetItemText(0, col));
        // The column's type, so that the window shows a number as the grid does (its decimals).
        if (const CGridCellObject *header = GetCell(0, col); header && header->fieldType >= 0)
            writer.writeAttribute(QStringLiteral("TYPE"), QString::number(header->fieldType));
        writer.writeCharacters(GetItemValue(row, col));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return text;
}

// The window result extended by the master key elements of KeyConditionText.
QString CGridCtrl::MergeMasterKeys(const QString &result, bool checkEmpty, bool *incomplete) const
{
    *incomplete = false;
    // The result has a different shape from the key document: elements named after the fields,
    // master keys first, then the window's values under the spelling of FieldNames. Window values
    // that match no field name are dropped. With checkEmpty, one empty master key gives up the
    // whole merge: the text returned is null and incomplete is set.
    QDomDocument out;
    QDomElement root = out.createElement(QStringLiteral("Contents"));
    out.appendChild(root);
    QDomDocument keys;
    keys.setContent(KeyConditionText);
    for (QDomElement item = keys.documentElement().firstChildElement(QStringLiteral("ITEM")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("ITEM"))) {
        if (checkEmpty && item.text().isEmpty()) {
            *incomplete = true;
            return QString();
        }
        QDomElement e = out.createElement(item.attribute(QStringLiteral("KEY")));
        e.appendChild(out.createTextNode(XmlCarriableText(item.text())));
        root.appendChild(e);
    }
    QList<DataReplyCell> values;
    ReadChildValues(result, &values);
    for (const QString &name : FieldNames) {
        const DataReplyCell *cell = FindCell(values, name, Qt::CaseInsensitive);
        if (!cell)
            continue;
        QDomElement e = out.createElement(name);
        // The mark has to survive the rebuild, because BuildAddRequest reads the merged document
        // again and leaves untouched fields to the column's default.
        if (cell->untouched)
            e.setAttribute(kUntouchedAttribute, QStringLiteral("1"));
        e.appendChild(out.createTextNode(XmlCarriableText(cell->text)));
        root.appendChild(e);
    }
    // An indent of -1 adds no whitespace between the elements, so nothing but the values
    // themselves ends up in the document.
    return out.toString(-1);
}

// Judged by the type and attributes kept on the column's header cell. A field without a column has
// none to ask and counts as not numbered by the database.
bool CGridCtrl::IsIdentityColumn(const QString &field) const
{
    const int col = FindFieldColumn(field);
    if (col < 0)
        return false;
    const CGridCellObject *header = GetCell(0, col);
    return adodb::IsIdentityColumn(header->fieldType, header->fieldAttributes);
}

// An empty AutoField means that no field is numbered by rule, so an empty field name must not
// match it. The comparison respects case, unlike the one that matches window controls to fields.
bool CGridCtrl::IsAutoNumberField(const QString &field) const
{
    return !AutoField.isEmpty() && field == AutoField;
}

// Fills what add, edit and delete have in common; the callers then put in the record, its key and
// the master's data. KeyConditions is set here for a grid of type 1 only, since OnDelete uses the
// same member for the detail lists of a grid of type 0.
void CGridCtrl::FillSaveRequest(CSendData &request, int command)
{
    request.Command = command;
    request.TableName = DataList;
    request.KeyField = DataKeyField;
    request.Param = OwnerWindowID;
    request.CtrlName = Name;
    // The statement of the grid's last page as designed, its values beside it in Text17 (Contents
    // holds the record): the data service counts the grid's rows and totals with them after the
    // save, binding each value as the page did.
    if (m_pLastPageRequest) {
        request.Sql = m_pLastPageRequest->Sql;
        request.Text17 = m_pLastPageRequest->Contents;
    }
    request.Totals = SumField;
    request.Text12 = AvgField;
    request.PageSize = PageRecordCount;
    request.PageIndex = CurrentPage;
    request.BinaryAsBuffers = 0;
    request.Text13 = UsedParams;
    request.RunTriggers = HasTriggers;
    request.RunSqlCal = HasSqlCal;
    request.Filter = FilterText;
    if (GridType == 1)
        request.KeyConditions = KeyConditionText;
    // The data service refuses it too, should a write of a read-only grid get this far.
    if (IsReadOnly())
        MarkFromReadOnlyWindow(request);
}

bool CGridCtrl::IsReadOnly() const
{
    return ROnly || ReadOnlyWindow;
}

// Only a grid of type 1 has a master to name. The parent passes the question on to MastDataName,
// and the answer is read as soon as the call returns. An answer that does not parse leaves the
// three texts empty and does not stop the save.
void CGridCtrl::AddMasterInfo(CSendData &request)
{
    if (GridType != 1)
        return;
    MessageArgs args;
    args.Target = MastDataName;
    args.Sender = this;
    SendToParent(MT_GET_KEY_INFO, args);
    QDomDocument doc;
    doc.setContent(args.Value);
    const QDomElement root = doc.documentElement();
    request.Text5 = root.firstChildElement(QStringLiteral("LIST")).text();
    request.Text6 = root.firstChildElement(QStringLiteral("KEY")).text();
    request.Text7 = root.firstChildElement(QStringLiteral("VAL")).text();
}

// The caller works out its own refusal and the words for it; the table and key checks are shared.
// The first check that fails shows its box and ends the test, so the user gets one message at a
// time.
bool CGridCtrl::MayWriteRecords(bool refused, const QString &refusal)
{
    if (refused) {
        ShowBox(refusal, QString());
        return false;
    }
    if (DataList.isEmpty()) {
        ShowBox(kNoTable, QString());
        return false;
    }
    if (DataKeyField.isEmpty()) {
        ShowBox(kNoKey, QString());
        return false;
    }
    return true;
}

// Opens the window and saves what it returns, in one of two ways. A window that calls accept on OK
// has its record saved while it is still open; one that does not is saved after it closes. The
// result is 1 when a request was handed on for sending, not when the record was stored. accept
// refers to locals of this method, so it must not be kept after RunPopupWindow returns.
LRESULT CGridCtrl::RunSavingWindow(int modelId, const QString &presets, QString record, int tag,
                                   int row, const SaveBuilder &build)
{
    QPointer<CGridCtrl> self(this);
    bool ran = false;
    bool sent = false;
    const auto accept = [&](const QString &collected) {
        // Set before anything can fail, so that the code after the window knows the values were
        // already dealt with and does not build and send the same record a second time.
        ran = true;
        if (!self)
            return false;
        CSendData request;
        const int built = build(collected, request);
        // kSaveNothing answers true, since nothing is left to do and the window may close.
        // kSaveRefused answers false, so that the user can correct the values in the window.
        if (built != kSaveSend)
            return built == kSaveNothing;
        // Stays set even if the save fails and the user then cancels: the caller still gets 1 for
        // the request that was tried.
        sent = true;
        return SaveAndWait(tag, request, row);
    };
    // The grid may have been destroyed while the window was open, so from here on members may be
    // used only when self still holds.
    if (RunPopupWindow(modelId, presets, &record, accept) != platform::IDOK || !self)
        return sent ? 1 : 0;
    if (ran)
        return sent ? 1 : 0;
    // A window that did not check its values on OK: the save follows its closing.
    CSendData request;
    if (build(record, request) != kSaveSend)
        return 0;
    // No window is left to keep open, so nothing waits for the reply; the reply handlers show the
    // outcome later.
    SendGridRequest(tag, request, row);
    return 1;
}

bool CGridCtrl::SaveAndWait(int tag, CSendData &request, int row)
{
    QPointer<CGridCtrl> self(this);
    // The ticket the request gets; its reply's status is kept when the reply is handled.
    const int ticket = m_nNextTicket + 1;
    // Noted before the send, because a service that answers within the call has its reply handled
    // before SendGridRequest returns. With m_nNextTicket at 7 the ticket awaited is 8. The status
    // starts at -1, so a reply that never came counts as a failed save.
    m_nSaveTicket = ticket;
    m_nSaveStatus = -1;
    if (!SendGridRequest(tag, request, row) || !self)
        return false;
    // Posted by the grid's own services: the reply may come on its own thread.
    if (m_PendingTickets.contains(ticket)) {
        // The ticket is still pending, so the reply has not been handled yet. The nested loop
        // keeps events running, which the reply needs to arrive, while the caller sees a plain
        // call that returns the outcome.
        QEventLoop wait;
        m_pSaveWait = &wait;
        // Without this the loop would run on after the grid is destroyed, and the window's OK
        // would never return.
        connect(this, &QObject::destroyed, &wait, &QEventLoop::quit);
        wait.exec();
        if (!self)
            return false;
        // The loop is a local of this block, so the pointer to it must be cleared before the block
        // ends.
        m_pSaveWait = nullptr;
    }
    m_nSaveTicket = -1;
    return m_nSaveStatus == 1;
}

// The save goes through FieldNames, so a value typed into a control that matches no field would be
// lost without a word. Such a value refuses the whole save and the box names the controls. Empty
// and untouched ones pass, as nothing the user entered is lost with them.
bool CGridCtrl::RefusesUnboundValues(const QString &result)
{
    QList<DataReplyCell> values;
    ReadChildValues(result, &values);
    QStringList names;
    for (const DataReplyCell &value : values) {
        if (value.text.isEmpty() || value.untouched)
            continue;
        bool bound = false;
        for (const QString &field : FieldNames)
            bound = bound || field.compare(value.name, Qt::CaseInsensitive) == 0;
        if (!bound)
            names.append(value.name);
    }
    if (names.isEmpty())
        return false;
    ShowBox(UnboundControlsText(names), QString());
    return true;
}

// Makes the add request from the window's values and tells RunSavingWindow what to do with it:
// send it, keep the window open, or let it close with nothing saved. The request is filled only
// once all the checks have passed.
int CGridCtrl::BuildAddRequest(const QString &collected, CSendData &request)
{
    QString result = collected;
    // Has to come before the merge: MergeMasterKeys drops values that match no field, so they
    // could not be reported afterwards.
    if (RefusesUnboundValues(result))
        return kSaveRefused;
    if (GridType == 1 && !KeyConditionText.isEmpty()) {
        bool incomplete = false;
        const QString merged = MergeMasterKeys(result, true, &incomplete);
        if (incomplete) {
            ShowBox(QStringLiteral("主表数据不完整或无焦点行,请确定主表数据完整"), QStringLiteral("警告"));
            // Lets the window close: the empty key comes from KeyConditionText, and nothing typed
            // in this window could fill it.
            return kSaveNothing;
        }
        result = merged;
    }
    QList<DataReplyCell> values;
    ReadChildValues(result, &values);
    QDomDocument keys;
    keys.setContent(KeyConditionText);
    QString save;
    QXmlStreamWriter writer(&save);
    writer.writeStartElement(QStringLiteral("CONTENTS"));
    int count = 0;
    int filled = 0;
    for (const QString &name : FieldNames) {
        const DataReplyCell *cell = FindCell(values, name, Qt::CaseInsensitive);
        const bool returned = cell != nullptr;
        const QString value = returned ? cell->text : QString();
        // Matters only for a value the window returned. A field it did not return goes on without
        // a column and may still take its value from the master keys below.
        const bool hasColumn = FindFieldColumn(name) >= 0;
        if (returned && !hasColumn)
            continue;
        // What the user did not give (a control's own value left as shown) leaves the column to
        // its default.
        if (returned && cell->untouched) {
            // Counted although nothing is written. If all fields come back untouched, count is
            // above 0 and filled is 0, so the user is told that there is nothing to add and the
            // window does not just close.
            ++count;
            continue;
        }
        // A typed key is stored as typed, or refused by the database with its reason; an empty
        // one of a column the database numbers is numbered.
        if (returned && !IsAutoNumberField(name) && !(value.isEmpty() && IsIdentityColumn(name))) {
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), name);
            writer.writeCharacters(value);
            writer.writeEndElement();
            ++count;
            // count tells whether the window had any field of this grid, filled how many of the
            // returned values have text. With Name untouched and Note returned empty, count is 2
            // and filled 0, and the add is refused. Values taken from the master keys further down
            // raise count only.
            filled += value.isEmpty() ? 0 : 1;
            continue;
        }
        // Reached by a field the window did not return, by the one numbered by rule and by an
        // empty one the database numbers. Of these only a detail-bound field is written, with the
        // text of the master key of exactly the same name.
        if (!IsDetailBoundField(name))
            continue;
        for (QDomElement item = keys.documentElement().firstChildElement(QStringLiteral("ITEM")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("ITEM"))) {
            if (item.attribute(QStringLiteral("KEY")) != name)
                continue;
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), name);
            writer.writeCharacters(item.text());
            writer.writeEndElement();
            ++count;
        }
    }
    writer.writeEndElement();
    if (count == 0)
        return kSaveNothing;
    // Nothing the user typed: a blank record would be stored without a word.
    if (filled == 0) {
        ShowBox(NothingToAddText(), QString());
        return kSaveRefused;
    }
    FillSaveRequest(request, REQ_ADD_RECORD);
    request.Contents = save;
    // What the window returned for this field was not written as typed above; the field's name and
    // its numbering rule travel with the request instead.
    request.AutoField = AutoField;
    request.AutoRule = AutoFieldRegulation;
    request.StampGroupLevel = IsLevel;
    AddMasterInfo(request);
    return kSaveSend;
}

// Tests the rights only, not the table or key as MayWriteRecords does. When both reasons apply,
// the missing right to add is the one shown.
bool CGridCtrl::MayImportRows()
{
    if (RefusesAdd() || IsReadOnly()) {
        ShowBox(RefusesAdd() ? kNoAddRight : kReadOnlyRight, QString());
        return false;
    }
    return true;
}

LRESULT CGridCtrl::OnAdd(const QString &presets)
{
    HideTitleTip();
    // A read-only grid (its own right, or its window opened read-only) takes no new row either.
    if (!MayWriteRecords(RefusesAdd() || IsReadOnly(), RefusesAdd() ? kNoAddRight : kReadOnlyRight))
        return 0;
    // Without its window the add would open an empty pop-up of no design.
    if (modelIdOf(AddDlgName) <= 0) {
        ShowBox(kNoAddWindow, QString());
        return 0;
    }
    // The presets are resolved now, before the window opens. Row -1 stands for a record that has
    // no row yet: OnAddReply reads the page again and does not fill a row.
    return RunSavingWindow(modelIdOf(AddDlgName), presets.isEmpty() ? QString() : BuildPresetDocument(presets),
                           QString(), TAG_ADD, -1,
                           [this](const QString &result, CSendData &request) {
                               return BuildAddRequest(result, request);
                           });
}

// Writes only the fields whose text differs from stored, the values OnEdit took before the window
// opened. With Name "Ann" and Qty "5" stored, and "Ann" and "6" returned, the document holds Qty
// alone.
int CGridCtrl::BuildEditRequest(const QString &collected, const QHash<QString, QString> &stored,
                                 const QString &keys, int row, CSendData &request)
{
    // OnEdit asked this before opening the window; this runs when the window hands back its
    // values, which can be much later.
    if (IsReadOnly()) {
        ShowBox(QStringLiteral("您的权限不允许编辑"), QString());
        return kSaveNothing;
    }
    QString result = collected;
    if (RefusesUnboundValues(result))
        return kSaveRefused;
    if (GridType == 1 && !KeyConditionText.isEmpty()) {
        bool incomplete = false;
        // Empty master keys are let through here, so incomplete stays false and is not looked at.
        // A merged key is written only if it differs from the row's own value, like any other
        // field.
        result = MergeMasterKeys(result, false, &incomplete);
    }
    QList<DataReplyCell> values;
    ReadChildValues(result, &values);
    QString save;
    QXmlStreamWriter writer(&save);
    writer.writeStartElement(QStringLiteral("CONTENTS"));
    int count = 0;
    for (const QString &name : FieldNames) {
        bool returned = false;
        const QString value = windowValue(values, name, &returned);
        if (!returned || FindFieldColumn(name) < 0)
            continue;
        // The texts are compared exactly, so "5.0" against a stored "5" counts as a change and is
        // written.
        if (stored.value(name) == value)
            continue;
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), name);
        writer.writeCharacters(value);
        writer.writeEndElement();
        ++count;
    }
    writer.writeEndElement();
    // Nothing changed: the window closes and nothing is written.
    if (count == 0)
        return kSaveNothing;
    FillSaveRequest(request, REQ_UPDATE_RECORD);
    request.Contents = save;
    // The key as it was before the edit: if the user changed a key field, the record can still be
    // found under its old value.
    request.KeyValue = keys;
    // CountSql carries the row number here, not a statement; OnDelete uses it the same way.
    request.CountSql = QString::number(row);
    AddMasterInfo(request);
    return kSaveSend;
}

LRESULT CGridCtrl::OnEdit(const QString &presets)
{
    HideTitleTip();
    if (!MayWriteRecords(IsReadOnly(), kReadOnlyRight))
        return 0;
    if (modelIdOf(DataShowDlgName) <= 0) {
        ShowBox(kNoEditWindow, QString());
        return 0;
    }
    const int row = m_idCurrentCell.row;
    // Row 0 holds the column names and is no record.
    if (row <= 0 || row >= m_nRows)
        return 0;
    // The values the window starts from: a field that comes back unchanged is not written, so
    // that a value the user did not touch (a NULL above all, which the documents cannot tell
    // from an empty text) stays as it is stored, and another user's change of it is kept.
    QHash<QString, QString> stored;
    for (const QString &name : FieldNames)
        stored.insert(name, GetFieldValue(name, row));
    // Taken before the window opens, together with row and stored, and copied into the builder:
    // the focus may move while the window is open, and the save must still be for this record.
    const QString keys = GetFocusKeyValues();
    return RunSavingWindow(modelIdOf(DataShowDlgName),
                           presets.isEmpty() ? QString() : BuildPresetDocument(presets), RecordDocument(),
                           TAG_EDIT, row,
                           [this, stored, keys, row](const QString &result, CSendData &request) {
                               return BuildEditRequest(result, stored, keys, row, request);
                           });
}

LRESULT CGridCtrl::OnDelete()
{
    if (!MayWriteRecords(RefusesDelete() || IsReadOnly(),
                         RefusesDelete() ? QStringLiteral("您的权限不允许删除!") : kReadOnlyRight))
        return 0;
    const int row = m_idCurrentCell.row;
    // Fixed rows and the header row are never deleted, and a current cell outside the grid ends
    // the call without a message.
    if (row < m_nFixedRows || row <= 0 || row >= m_nRows)
        return 0;
    // The question is asked only when a text for it is configured; with an empty BeforeDelTip the
    // delete goes straight on. An answer other than Yes leaves the record alone.
    if (!BeforeDelTip.isEmpty()
        && platform::prompt().messageBox(this, BeforeDelTip, QStringLiteral("警告"), platform::MB_YESNO)
            != platform::IDYES)
        return 0;
    CSendData request;
    FillSaveRequest(request, REQ_DELETE_RECORD);
    request.KeyValue = GetFocusKeyValues();
    request.CountSql = QString::number(row);
    // FillSaveRequest must have run before this, since it is what puts the read-only mark on the
    // request.
    if (!IsFromReadOnlyWindow(request))
        request.Reserved1 = GridType;
    // Sends the lists of the detail grids along with the deletion of a master record. A grid of
    // type 1 has its own key conditions here already.
    if (GridType == 0)
        request.KeyConditions = CollectDetailGridLists();
    AddMasterInfo(request);
    SendGridRequest(TAG_DELETE, request, row);
    return 1;
}

// Asks each name in RelationRegulation, divided by ";", through the parent. A name that gives no
// answer leaves no ITEM: with "gridA;gridB" and an answer from gridA alone, the document has one.
QString CGridCtrl::CollectDetailGridLists()
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const QString &name : RelationRegulation.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        MessageArgs args;
        args.Target = name;
        args.Sender = this;
        SendToParent(MT_COLLECT_GRID_LISTS, args, true);
        if (!args.Value.isEmpty())
            writer.writeTextElement(QStringLiteral("ITEM"), args.Value);
    }
    writer.writeEndElement();
    return text;
}

// Without a view window the grid sends itself the edit message, so the row opens in the edit
// window with all the checks of an edit. With one, the record is only shown.
LRESULT CGridCtrl::OnOpenEditWindow()
{
    HideTitleTip();
    if (DataLookDlgName.isEmpty()) {
        MessageArgs args;
        args.Target = Name;
        SendMessage(this, WM_DATACHANGE, WPARAM(MT_EDIT), LPARAM(&args));
        return 1;
    }
    const int row = m_idCurrentCell.row;
    if (row <= 0 || row >= m_nRows)
        return 0;
    QString record = RecordDocument();
    // No acceptor is passed and the returned record is not read, so nothing done in this window is
    // saved from here.
    RunPopupWindow(modelIdOf(DataLookDlgName), QString(), &record);
    return 1;
}

// Moves the detail rows to the master's new key. KeyConditionText still holds the old key values,
// the parent collects the present ones, and the two are matched by KEY. If OrderNo went from A1 to
// A2, the statement sets OrderNo to A2 where it is A1.
LRESULT CGridCtrl::OnUpdateRow()
{
    if (GridType != 1 || !LevelRelationDealWith)
        return 0;
    MessageArgs args;
    args.Target = MastDataName;
    args.Param = RelationRegulation;
    args.Sender = this;
    SendToParent(MT_COLLECT_VALUES, args);
    QDomDocument oldDoc, newDoc;
    oldDoc.setContent(KeyConditionText);
    newDoc.setContent(args.Value);
    QStringList assignments, conditions;
    bool differs = false;
    for (QDomElement oldItem = oldDoc.documentElement().firstChildElement(QStringLiteral("ITEM")); !oldItem.isNull();
         oldItem = oldItem.nextSiblingElement(QStringLiteral("ITEM"))) {
        for (QDomElement newItem = newDoc.documentElement().firstChildElement(QStringLiteral("ITEM"));
             !newItem.isNull(); newItem = newItem.nextSiblingElement(QStringLiteral("ITEM"))) {
            const QString key = oldItem.attribute(QStringLiteral("KEY"));
            if (newItem.attribute(QStringLiteral("KEY")) != key)
                continue;
            // One changed part is enough to run the update, but the unchanged parts are put in as
            // well, so that the where clause names the whole old key and not just the part that
            // changed. A key found in only one of the documents is left out.
            if (oldItem.text() != newItem.text())
                differs = true;
            const int type = newItem.attribute(QStringLiteral("TYPE")).toInt();
            // Values from the rows become literals: quoted types with doubled quotes, numbers only bare.
            assignments.append(QStringLiteral(" %1=%2 ").arg(key, KeyValueLiteral(type, KeyListValue{newItem.text(), false})));
            conditions.append(QStringLiteral(" %1=%2 ").arg(key, KeyValueLiteral(type, KeyListValue{oldItem.text(), false})));
        }
    }
    // Also covers documents with no key in common, for which the statement would have neither
    // assignments nor conditions.
    if (!differs)
        return 0;
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = QStringLiteral("update %1 set ").arg(DataList) + assignments.join(QLatin1Char(','))
        + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // It writes: it waits as the master's edit did, and its outcome is told.
    SendGridRequest(TAG_DETAIL_UPDATE, request);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Replies

void CGridCtrl::WriteRowFromDocument(int row, const QString &dataXml, bool byFieldNames)
{
    // Fills a row from the first ROW of the document; one that does not parse or has no ROW leaves
    // the row as it is. The two ways differ on a missing element: by field names the cell keeps
    // its text, by column headers it is emptied, so that document has to carry all the columns.
    QDomDocument doc;
    if (!doc.setContent(dataXml))
        return;
    const QDomElement record = doc.documentElement().firstChildElement(QStringLiteral("ROW"));
    if (record.isNull())
        return;
    if (byFieldNames) {
        for (const QString &name : FieldNames) {
            const QDomElement cell = record.firstChildElement(name);
            if (!cell.isNull())
                SetFieldText(name, row, cell.text());
        }
    } else {
        for (int col = 1; col < m_nCols; ++col) {
            const QDomElement cell = record.firstChildElement(GetItemText(0, col));
            SetItemValue(row, col, cell.text());
        }
    }
    AutoSizeRow(row);
}

void CGridCtrl::OnAddReply(CGetData &reply, bool)
{
    // Every message to the window below may close it, and this grid with it.
    QPointer<CGridCtrl> self(this);
    QDomDocument doc;
    // Both are needed, the success and a record that parses. Otherwise the failure branch runs;
    // for a status of 1 it shows no service message, since ShowSaveFailure passes an empty reason.
    if (reply.Status == 1 && doc.setContent(reply.DataXml)) {
        if (!SumField.isEmpty() || !AvgField.isEmpty())
            SendTotals(reply.TotalsXml);
        if (!self)
            return;
        CountChanged(1);
        if (!self)
            return;
        ApplyCalcResults(reply.Text4);
        if (!self)
            return;
        // The page as the engine has it now: the new record where it sorts, focused when the
        // page holds it.
        RefreshPageAfterChange(QStringLiteral("已增加1条记录"), KeyValuesOfRecord(reply.DataXml), -1);
        if (self && !AfterAddSuccessTip.isEmpty())
            ShowBox(AfterAddSuccessTip, QString());
        return;
    }
    if (!TellUnknownOutcome(AfterAddLostTip, reply))
        ShowSaveFailure(AfterAddLostTip, reply);
}

// Handles a write whose reply was lost, so that nobody knows whether it took place. The rows are
// asked for again before the box is shown. True means that the user has been dealt with, and it is
// returned even if the grid is gone by then, so the callers do not go on to a plain failure
// message.
bool CGridCtrl::TellUnknownOutcome(const QString &tip, const CGetData &reply)
{
    if (reply.Status == 1 || !reply.OutcomeUnknown)
        return false;
    QPointer<CGridCtrl> self(this);
    RequestPending = 1;
    RequestData();
    if (self)
        ShowBox(OutcomeUnknownText(reply.Message), tip);
    return true;
}

void CGridCtrl::ShowSaveFailure(const QString &tip, const CGetData &reply)
{
    // The reason, with the statement that failed; the configured tip names the box.
    ShowBox(SaveFailureText(reply.Status != 1 ? reply.Message : QString()), tip);
}

void CGridCtrl::CountChanged(int delta)
{
    // The pages are rounded up: 21 records at 10 a page make (21 + 9) / 10 = 3 pages, and after
    // one is deleted 29 / 10 = 2. With no page size TotalPages stays as it was.
    m_nRecordCount = qMax(0, m_nRecordCount + delta);
    if (PageRecordCount > 0)
        TotalPages = (m_nRecordCount + PageRecordCount - 1) / PageRecordCount;
    UpdatePageControls(m_nRecordCount);
}

void CGridCtrl::ShowWriteFailure(const QString &tip, const CGetData &reply)
{
    // The configured tip, then the service's reason when it gave one.
    QStringList lines;
    if (!tip.isEmpty())
        lines << tip;
    // A box with neither tip nor reason would be empty, so none is shown then.
    if (reply.Status != 1 && !reply.Message.isEmpty())
        lines << PlainReasonFirst(reply.Message);
    if (!lines.isEmpty())
        ShowBox(lines.join(QStringLiteral("\r\n")), QString());
}

void CGridCtrl::OnDeleteReply(CGetData &reply, int row)
{
    // The row is taken out only after the service has confirmed; until then, and after a failure,
    // it stays in the grid.
    if (reply.Status != 1) {
        if (!TellUnknownOutcome(AfterDelLossTip, reply))
            ShowWriteFailure(AfterDelLossTip, reply);
        return;
    }
    // Every message to the window below may close it, and this grid with it.
    QPointer<CGridCtrl> self(this);
    // Gone at once; the page asked for again below brings the next record up and numbers the
    // rows again.
    if (row > 0 && row < m_nRows)
        DeleteRow(row);
    SendTotals(reply.TotalsXml);
    if (!self)
        return;
    CountChanged(-1);
    if (!self)
        return;
    ApplyCalcResults(reply.Text4);
    if (!self)
        return;
    if (row > 0 && m_nRows > 1) {
        // The next record has moved up into the deleted row's place and takes the focus. After the
        // last row the new last one does: with 6 rows, deleting row 5 leaves 5 rows and focuses
        // row 4. With just the header left, no cell is focused.
        SetFocusCell(row < m_nRows ? row : m_nRows - 1, 0);
        if (!self)
            return;
    }
    viewport()->update();
    RefreshPageAfterChange(QStringLiteral("已删除1条记录"), QString(), row);
    if (self && !AfterDelSuccessTip.isEmpty())
        ShowBox(AfterDelSuccessTip, QString());
}

void CGridCtrl::OnEditReply(CGetData &reply, int row)
{
    if (reply.Status != 1) {
        if (!TellUnknownOutcome(AfterEditLostTip, reply))
            ShowSaveFailure(AfterEditLostTip, reply);
        return;
    }
    QPointer<CGridCtrl> self(this);
    SendTotals(reply.TotalsXml);
    if (!self)
        return;
    // Checked again because the rows may have changed between the request and its reply; the save
    // itself stands, so the steps after this still run.
    if (row > 0 && row < m_nRows) {
        SetFocusCell(row, 0);
        if (!self)
            return;
        WriteRowFromDocument(row, reply.DataXml, false);
    }
    ApplyCalcResults(reply.Text4);
    if (!self)
        return;
    // Comes after the row has been rewritten, because the detail grids respond by collecting the
    // master's values anew and comparing them with their old keys. Each message may close this
    // grid, hence the check after each one.
    if (GridType == 0) {
        for (const QString &name : RelationRegulation.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            MessageArgs args;
            args.Target = name;
            args.Sender = this;
            SendToParent(MT_UPDATE_ROW, args);
            if (!self)
                return;
        }
    }
    if (!AfterEditSuccessTip.isEmpty())
        ShowBox(AfterEditSuccessTip, QString());
}

void CGridCtrl::OnDetailUpdateReply(CGetData &reply)
{
    // Done says nothing, as before. A failure leaves the detail rows under the master's old key,
    // and a lost reply leaves that unknown: the user is told, the grid reading its rows again.
    if (reply.Status != 1 && !TellUnknownOutcome(AfterEditLostTip, reply))
        ShowWriteFailure(AfterEditLostTip, reply);
}

// A failed reply is passed over without a message and the row keeps what it shows. The same goes
// for a row that no longer exists when the reply arrives.
void CGridCtrl::OnFocusRowReply(CGetData &reply, int row)
{
    if (reply.Status != 1 || row <= 0 || row >= m_nRows)
        return;
    WriteRowFromDocument(row, reply.DataXml, true);
}

// Passes values worked out by the data service to the controls that show them. An ITEM with
// DATACTRL "gridA" and KEYVAL "7" becomes one message to gridA, with 7 as Param and the inner
// items rewritten as a DATA document. Results that do not parse, an empty text among them, change
// nothing.
void CGridCtrl::ApplyCalcResults(const QString &results)
{
    QDomDocument doc;
    if (!doc.setContent(results))
        return;
    QPointer<CGridCtrl> self(this);
    for (QDomElement item = doc.documentElement().firstChildElement(QStringLiteral("ITEM"));
         !item.isNull() && self; item = item.nextSiblingElement(QStringLiteral("ITEM"))) {
        const QString control = item.attribute(QStringLiteral("DATACTRL"));
        const QString key = item.attribute(QStringLiteral("KEYVAL"));
        // Without a control there is nobody to send the values to, and without a key no record to
        // put them in; the other items are still handled.
        if (control.isEmpty() || key.isEmpty())
            continue;
        QString data;
        QXmlStreamWriter writer(&data);
        writer.writeStartElement(QStringLiteral("DATA"));
        for (QDomElement value = item.firstChildElement(QStringLiteral("ITEM")); !value.isNull();
             value = value.nextSiblingElement(QStringLiteral("ITEM"))) {
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), value.attribute(QStringLiteral("KEY")));
            writer.writeCharacters(value.text());
            writer.writeEndElement();
        }
        writer.writeEndElement();
        MessageArgs args;
        args.Target = control;
        args.Param = key;
        args.Value = data;
        args.Sender = this;
        SendToParent(MT_SET_VALUE, args);
    }
}
