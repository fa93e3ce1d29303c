// The record operations of a panel: add, delete and save of the record it shows, with the
// key-value list that identifies that record.
#include "panel/PanelEngine.h"

#include "controls/ControlContract.h"
#include "controls/SaveTexts.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueList.h"
#include "data/ReadOnlyWindow.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QXmlStreamWriter>

namespace {

void refuse(QWidget *owner, const QString &text)
{
    platform::prompt().messageBox(owner, text, QStringLiteral("提示"), platform::MB_OK);
}

} // namespace

NameValueItem PanelEngine::FindFieldItem(const QString &name) const
{
    // Column names come from the database: compared without regard to case.
    for (const NameValueItem &item : FieldList)
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return {};
}

QString PanelEngine::BuildKeyValueList() const
{
    KeyValueListWriter list;
    const QStringList keys = KeyFields.split(u';');
    for (const QString &key : keys) {
        if (key.isEmpty())
            continue;
        const NameValueItem item = FindFieldItem(key);
        if (!item.Name.isEmpty())
            list.Add(item.First, item.Value);
    }
    return list.Text();
}

LRESULT PanelEngine::AddRecord()
{
    if (RefusesAdd()) {
        refuse(window(), QStringLiteral("您的权限不允许增加"));
        return 0;
    }
    if (IsReadOnly()) {
        refuse(window(), ReadOnlyEditText());
        return 0;
    }
    if (DataSql.isEmpty()) {
        refuse(window(), QStringLiteral("本对话框无数据源，无法增加数据"));
        return 0;
    }
    ClearRecordControls();
    // The record shown before is left behind with its values: the next save inserts a new
    // record instead of overwriting that one.
    for (NameValueItem &field : FieldList)
        field.Value.clear();
    return 1;
}

LRESULT PanelEngine::DeleteRecord()
{
    if (RefusesDelete()) {
        refuse(window(), QStringLiteral("您的权限不允许删除"));
        return 0;
    }
    if (IsReadOnly()) {
        refuse(window(), ReadOnlyEditText());
        return 0;
    }
    CSendData request;
    request.TableName = DataTable;
    request.KeyField = KeyFields;
    request.KeyValue = BuildKeyValueList();
    request.Param = ModelId;
    request.CtrlName = WindowName;
    request.RunTriggers = HasTriggers;
    if (IsEmptyKeyList(request.KeyValue) || request.TableName.isEmpty()
        || request.KeyField.isEmpty()) {
        refuse(window(), QStringLiteral("本对话框无数据可以删除"));
        return 0;
    }
    request.Command = REQ_DELETE_RECORD;
    request.KeyConditions = CollectDetailLists();
    // The data service deletes the detail lists of the document only for this marker.
    request.Reserved1 = 0;
    return sendAndTake(RT_DELETE, request);
}

QString PanelEngine::BuildRecordDocument(bool adding, int *items, int *typed)
{
    const bool leaveOutKey = m_host->IsSheet();
    int written = 0;
    int filled = 0;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    const QList<NameValueItem> fields = FieldList;
    const QList<CtrlEntry> controls = AllControls;
    for (const NameValueItem &field : fields) {
        if (leaveOutKey && field.Name.compare(KeyFields, Qt::CaseInsensitive) == 0)
            continue;
        for (const CtrlEntry &entry : controls) {
            if (!IsBoundTo(entry, field.Name))
                continue;
            // Only what the user typed or chose: on an add, what a control shows since the window
            // loaded or 新增 emptied it (its designed default, a date picker's moment) is no value.
            const QString value = GetControlValue(entry.name);
            if (!m_given.Changed(entry.control, value))
                continue;
            if (adding && value.isEmpty())
                continue;
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), field.Name);
            // A multi-line value keeps its "\r\n" on the way to the service.
            WriteXmlText(writer, value);
            writer.writeEndElement();
            ++written;
            filled += value.isEmpty() ? 0 : 1;
        }
    }
    writer.writeEndElement();
    if (items)
        *items = written;
    if (typed)
        *typed = filled;
    return text;
}

LRESULT PanelEngine::SaveRecord()
{
    if (IsReadOnly()) {
        refuse(window(), QStringLiteral("您的权限不允许修改数据"));
        return 0;
    }
    if (!m_host->IsSheet()) {
        if (DataTable.isEmpty()) {
            refuse(window(), QStringLiteral("此窗口没有数据源表，不能保存数据，请检查此窗口的属性"));
            return 0;
        }
        if (KeyFields.isEmpty()) {
            refuse(window(), QStringLiteral("此窗口没有设置主键，不能保存数据，请检查此窗口的属性"));
            return 0;
        }
    }
    QPointer<QWidget> alive = window();
    const QList<CtrlEntry> controls = AllControls;
    for (const CtrlEntry &entry : controls) {
        const int kind = GetControlKind(entry.control);
        if (kind != CK_EDIT && kind != CK_RICHEDIT && kind != CK_LISTBOX)
            continue;
        MessageArgs args;
        args.Target = entry.name;
        SendMessage(window(), WM_SENDTOWND, MT_VALIDATE, LPARAM(&args));
        if (!alive)
            return 0;
        if (args.Value == QLatin1String("0"))
            return 0;
    }
    if (FieldList.isEmpty()) {
        refuse(window(), QStringLiteral("数据不曾被修改,无需保存"));
        return 0;
    }
    CSendData request;
    request.StampGroupLevel = Ext4Value;
    request.TableName = DataTable;
    request.KeyField = KeyFields;
    request.KeyValue = BuildKeyValueList();
    request.Param = ModelId;
    request.CtrlName = WindowName;
    request.RunTriggers = HasTriggers;
    const bool adding = IsEmptyKeyList(request.KeyValue);
    int items = 0;
    int typed = 0;
    request.Contents = BuildRecordDocument(adding, &items, &typed);
    // A value typed where no field takes it would be lost without a word.
    QStringList fieldNames;
    for (const NameValueItem &field : std::as_const(FieldList))
        fieldNames.append(field.Name);
    const QStringList unbound = ChangedUnboundControls(fieldNames);
    if (!unbound.isEmpty() && (adding ? typed == 0 : items == 0)) {
        refuse(window(), UnboundControlsText(unbound));
        return 0;
    }
    if (adding && typed == 0) {
        refuse(window(), NothingToAddText());
        return 0;
    }
    if (!adding && items == 0) {
        refuse(window(), QStringLiteral("数据不曾被修改,无需保存"));
        return 0;
    }
    if (adding) {
        request.Command = REQ_ADD_RECORD;
        request.AutoField = AutoField;
        request.AutoRule = AutoRule;
    } else {
        request.Command = REQ_UPDATE_RECORD;
    }
    return sendAndTake(RT_SAVE, request);
}

LRESULT PanelEngine::sendAndTake(int tag, CSendData &request)
{
    // Over the network the request path's waiting window shows, with 取消, and the window takes
    // no input until the outcome is there: a second click cannot save again. A wait ended with
    // 取消 once the request had gone is told as a lost reply: the outcome is unknown.
    // The data service refuses a read-only window's record request too.
    if (IsReadOnly())
        MarkFromReadOnlyWindow(request);
    CGetData reply;
    if (SendWriteRequest(reply, request, FailureBox::NotShown) != 1)
        return 1;
    OnWindowDataResult(WPARAM(tag), LPARAM(&reply));
    return 1;
}
