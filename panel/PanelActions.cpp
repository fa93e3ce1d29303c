// The panel's action dispatcher: every command that reaches the panel itself is mapped to one of
// its actions, and the action's result goes back to the sender. Codes outside the table answer 0.
#include "panel/PanelEngine.h"

#include "foundation/ParamFilling.h"
#include "controls/CCheckButton.h"
#include "controls/CCheckListBoxCh.h"
#include "controls/CDateTimeCtrlCh.h"
#include "controls/CEditCh.h"
#include "controls/CGridList.h"
#include "controls/CGroupBox.h"
#include "controls/CListBoxCh.h"
#include "controls/CProgress.h"
#include "controls/CRichEditCh.h"
#include "controls/CSelfListCtrl.h"
#include "controls/CStaticCh.h"
#include "controls/CWordShift.h"
#include "controls/ChildRouting.h"
#include "controls/ControlContract.h"
#include "controls/EnterOrder.h"
#include "controls/FilterCondition.h"
#include "controls/LinkedWindow.h"
#include "controls/RecordRows.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "shell/ShellServices.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "foundation/SafeLiteral.h"
#include "foundation/StartupText.h"
#include "foundation/Session.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QApplication>
#include <QXmlStreamWriter>

// Reads the control's value and tells whether it belongs in the collected result. For a known kind
// the value is written even when the answer is false, so callers have to test the result before
// using it; for an unknown kind it is left untouched.
bool PanelEngine::CollectedValue(QWidget *control, QString *value)
{
    if (auto *label = qobject_cast<CStaticCh *>(control)) {
        *value = label->GetValue();
        // A label is collected in role 1, unlike the input controls below, which are collected in
        // role 0.
        return label->ControlRole == 1;
    }
    if (auto *frame = qobject_cast<CGroupBox *>(control)) {
        *value = frame->GetValue();
        // A frame counts only when it works as a single or multiple choice; in any other mode it
        // is left out.
        return frame->m_nChoiceMode == CGroupBox::SingleChoice
            || frame->m_nChoiceMode == CGroupBox::MultipleChoice;
    }
    const auto submitted = [value](int role, const QString &text) {
        *value = text;
        // Role 0 marks an input control whose value is handed over; an empty value still counts.
        return role == 0;
    };
    if (auto *edit = qobject_cast<CEditCh *>(control))
        return submitted(edit->ControlRole, edit->GetValue());
    if (auto *text = qobject_cast<CRichEditCh *>(control))
        return submitted(text->ControlRole, text->GetValue());
    if (auto *box = qobject_cast<CCheckButton *>(control))
        return submitted(box->ControlRole, box->GetValue());
    if (auto *list = qobject_cast<CListBoxCh *>(control))
        return submitted(list->ControlRole, list->GetValue());
    if (auto *picker = qobject_cast<CDateTimeCtrlCh *>(control))
        return submitted(picker->ControlRole, picker->GetValue());
    if (auto *checked = qobject_cast<CCheckListBoxCh *>(control))
        return submitted(checked->ControlRole, checked->GetValue());
    // The collection grid and the pick list hand over a value they have.
    if (auto *grid = qobject_cast<CSelfListCtrl *>(control)) {
        *value = grid->GetValue();
        // No role is consulted here: an empty value alone keeps the control out of the result.
        return !value->isEmpty();
    }
    if (auto *pick = qobject_cast<CGridList *>(control)) {
        *value = pick->GetValue();
        return !value->isEmpty();
    }
    return false;
}

// Returns true when the window may close. With jobs running it asks once for all of them, and
// stops them only after a Yes.
bool PanelEngine::MayCloseWithRunningJobs()
{
    // Guarded pointers, because the question below runs its own event loop, in which a bar can be
    // destroyed.
    QList<QPointer<CProgress>> running;
    for (const CtrlEntry &entry : std::as_const(AllControls))
        if (auto *bar = qobject_cast<CProgress *>(entry.control.data()); bar && bar->IsRunning())
            running.append(bar);
    if (running.isEmpty())
        return true;
    if (platform::prompt().messageBox(window(), QStringLiteral("任务正在运行,关闭窗口将停止任务,是否关闭?"),
                                      QStringLiteral("提示"), platform::MB_YESNO | platform::MB_ICONQUESTION)
        != platform::IDYES)
        return false;
    for (const QPointer<CProgress> &bar : running) {
        if (!bar)
            continue;
        // The stop is sent synchronously before the counts are read, so the text reports the
        // figures as they stand after the stop.
        SendMessage(bar, WM_DATACHANGE, MT_STOP, 0);
        const QString told = QStringLiteral("任务%1已停止(窗口已关闭):已处理%2条记录,共%3条")
                                 .arg(bar->Name)
                                 .arg(bar->Processed())
                                 .arg(bar->Total());
        SendStartupTextEx(0, told);
        qWarning("%s", qPrintable(told));
    }
    return true;
}

bool PanelEngine::MadeItsOwnValue(QWidget *control)
{
    // A date picker shows the moment it was made; a check box without a checked default its
    // unchecked state. Other controls start empty or with their designer's default value.
    if (qobject_cast<CDateTimeCtrlCh *>(control))
        return true;
    // A null or different control makes the cast null and gives false; a check box whose default
    // state is not 0 gives false too, as its checked state came from the designer.
    const auto *box = qobject_cast<CCheckButton *>(control);
    return box && box->m_nDefaultState == 0;
}

// Commands that need arguments answer 0 when lParam carries none; the rest either pass an empty
// text on or leave the null to the method they call.
LRESULT PanelEngine::OnAction(WPARAM code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    const bool sheet = m_host->IsSheet();
    switch (int(code)) {
    case MT_ADD:
        return AddRecord();
    case MT_DELETE:
        return DeleteRecord();
    case MT_SAVE:
        return SaveRecord();
    case MT_OK:
        // A sheet closes directly on OK, without the validation and value collection that
        // confirmWindow does for a window.
        if (sheet) {
            if (!MayCloseWithRunningJobs())
                return 0;
            m_host->ClosePanel(MT_OK);
            return 1;
        }
        return confirmWindow() ? 1 : 0;
    case MT_CANCEL:
    case MT_CLOSE:
        if (!MayCloseWithRunningJobs())
            return 0;
        // The code itself is passed on, so the host can tell a cancel from a close.
        m_host->ClosePanel(int(code));
        return 1;
    case MT_REFRESH:
        RequestData(0);
        return 1;
    case MT_CALC_BY_NAME:
        return args ? CalculateByName(args->Value) : 0;
    case MT_CALC_BY_PARAM:
        return args ? CalculateByParam(args->Value) : 0;
    case MT_SET_VALUE:
        return args ? SetValuesFromDocument(args->Value) : 0;
    case MT_COLLECT_VALUES:
        return CollectControlValues(args);
    case MT_COLLECT_GRID_LISTS:
        return DescribeDetailGrid(args);
    case MT_GET_VALUE:
        if (!args)
            return 0;
        args->Value = GetControlValue(args->Target);
        // The 1 says that the lookup was made, not that the value is non-empty.
        return 1;
    case MT_SEND_TO_LIST:
        return MirrorValue(args);
    case MT_GET_KEY_INFO:
        return AnswerKeyInfo(args);
    case MT_CHECK:
        return FocusNextByEnterOrder(args ? args->Value : QString());
    case MT_SET_READONLY:
    case MT_SET_NOADD:
    case MT_SET_NODELETE:
        // A sheet answers 0 and keeps its flags. Elsewhere the three commands only switch a
        // restriction on; none of them switches it off.
        if (sheet)
            return 0;
        if (code == MT_SET_READONLY)
            ForcedReadOnly = 1;
        else if (code == MT_SET_NOADD)
            ForcedNoAdd = 1;
        else
            ForcedNoDelete = 1;
        return 1;
    case MT_SEND_SMS:
        return args ? SendShortMessage(args->Value) : 0;
    case MT_GET_SOURCE:
        return AnswerSource(args);
    case MT_INIT_DATA:
        return InitialiseData();
    case MT_REFRESH_FOCUS_ROW:
        return StoreGridLayout(args);
    case MT_HELP:
        ShowHelpTopic(args ? args->Value : QString());
        return 1;
    case MT_PRINT:
        return PrintReport(args ? args->Value : QString());
    case MT_PREVIEW:
        return PreviewReport(args ? args->Value : QString());
    case MT_DATA_LIST_REQUEST:
        return AnswerDataList(args);
    case MT_OPEN_WINDOW:
        return args ? OpenLinkedWindow(args->Value, args->Param) : 0;
    case MT_FUZZY_FILTER:
        return args ? ApplyFuzzyFilter(*args) : 0;
    case MT_ASSIST_INPUT:
        return ProvideLookupWindow(args);
    case MT_EXPORT_WORD:
        return args ? StartWordOutput(args->Value) : 0;
    default:
        return 0;
    }
}

LRESULT PanelEngine::ProvideLookupWindow(MessageArgs *args)
{
    if (!args)
        return 0;
    // One lookup window per panel, made on the first request and shared by all its edits; the
    // panel's window owns it.
    if (!LookupWindow) {
        auto *lookup = new CWordShift(window());
        lookup->SetOwnerControl(window());
        LookupWindow = lookup;
    }
    // The window goes back through Sender; the 1 only tells the requester to look there.
    args->Sender = LookupWindow;
    return 1;
}

LRESULT PanelEngine::FocusNextByEnterOrder(const QString &value)
{
    return FocusNextInEnterOrder(ControlList, value);
}

// References are resolved from the values the sender supplied first, then from this panel's
// controls.
LRESULT PanelEngine::OpenLinkedWindow(const QString &text, const QString &senderValues)
{
    const NamedValues given = ContentsValues(senderValues);
    return ::OpenLinkedWindow(
        window(), text,
        [this, &given](const QString &reference) {
            // The argument of value_or is evaluated in either case, so GetControlValue runs even
            // for a reference the sender supplied.
            return given.find(reference).value_or(GetControlValue(reference));
        },
        [this](const QString &name) { return IsControlReference(name); });
}

bool PanelEngine::IsControlReference(const QString &text) const
{
    return ::IsControlReference(AllControls, text);
}

LRESULT PanelEngine::ApplyFuzzyFilter(const MessageArgs &args)
{
    QString condition;
    // When no condition can be built, the previous FilterText stays and no data is requested.
    if (!FuzzyFilterCondition(args, WindowValueLookup(window()), window(), &condition))
        return 0;
    // Set before the request so that the new condition is in place when the data is asked for.
    FilterText = condition;
    RequestData(0);
    return 1;
}

// Value carries the request in and the answer out: "a=Edit1;b" becomes one ITEM with KEY a holding
// the value of Edit1, and one with KEY b looked up by an empty reference. An empty request answers
// 0 and is left as it was.
LRESULT PanelEngine::CollectControlValues(MessageArgs *args)
{
    if (!args || args->Value.isEmpty())
        return 0;
    QString items = args->Value;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    while (!items.isEmpty()) {
        const QString item = PopToken(items, QStringLiteral(";"));
        const qsizetype eq = item.indexOf(u'=');
        // The split is at the first "=", so any further one stays in the reference.
        const QString name = eq < 0 ? item : item.left(eq);
        const QString reference = eq < 0 ? QString() : item.mid(eq + 1);
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("KEY"), name);
        writer.writeCharacters(GetControlValue(reference));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    args->Value = text;
    return 1;
}

// Answers 0 when the name does not lead to a detail grid with cascade handling, and 1 otherwise. A
// 1 can come with an empty Value, so the sender has to check both.
LRESULT PanelEngine::DescribeDetailGrid(MessageArgs *args)
{
    if (!args)
        return 0;
    // The window's own delete names the grid in Value, a master grid's delete in Target.
    const QString name = args->Value.isEmpty() ? args->Target : args->Value;
    // Cleared once the name has been copied, so that on an early return the sender does not take
    // the grid's name for the answer.
    args->Value.clear();
    for (const CtrlEntry &entry : std::as_const(AllControls)) {
        if (entry.name != name)
            continue;
        // A detail grid (GridType, slot Int8) with cascade handling (slot Ext4) and a relation;
        // its key parameters are the master values it was last refreshed with.
        const auto *grid = qobject_cast<const CGridCtrl *>(entry.control.data());
        // The first entry with the name decides: if it does not qualify, later entries of the same
        // name are not tried.
        if (!grid || grid->GridType == 0 || grid->LevelRelationDealWith == 0
            || grid->RelationRegulation.isEmpty())
            return 0;
        QList<XmlItem> keys;
        // Key conditions that cannot be read still answer 1, with Value left empty.
        if (!ReadXmlItems(grid->KeyConditionText, &keys))
            return 1;
        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeStartElement(QStringLiteral("Contents"));
        writer.writeTextElement(QStringLiteral("ID"), QString::number(ModelId));
        writer.writeTextElement(QStringLiteral("CTRLNAME"), name);
        writer.writeTextElement(QStringLiteral("DATALIST"), grid->DataList);
        writer.writeStartElement(QStringLiteral("FIELDITEM"));
        // The keys are rewritten as they were read, each KEY with its text, so the document holds
        // the master values of the last refresh and not those the master shows now.
        for (const XmlItem &key : keys) {
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), key.attribute(QStringLiteral("KEY")));
            writer.writeCharacters(key.text);
            writer.writeEndElement();
        }
        writer.writeEndElement();
        writer.writeEndElement();
        args->Value = text;
        return 1;
    }
    return 0;
}

LRESULT PanelEngine::MirrorValue(MessageArgs *args)
{
    MirrorToNamesakes(ControlList, LPARAM(args));
    return 1;
}

// Replaces whatever the sender had in Value with the data table, its key fields and the current
// key values.
LRESULT PanelEngine::AnswerKeyInfo(MessageArgs *args)
{
    if (!args)
        return 0;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    writer.writeTextElement(QStringLiteral("LIST"), DataTable);
    writer.writeTextElement(QStringLiteral("KEY"), KeyFields);
    writer.writeTextElement(QStringLiteral("VAL"), BuildKeyValueList());
    writer.writeEndElement();
    args->Value = text;
    return 1;
}

LRESULT PanelEngine::SendShortMessage(const QString &value)
{
    // Splits at the first "&": "A;B&Hi & bye" gives the phones "A;B" and the message "Hi & bye". A
    // text without "&", or with nothing before it, answers 0.
    const qsizetype amp = value.indexOf(u'&');
    if (amp <= 0)
        return 0;
    const QString phones = value.left(amp);
    const QString message = value.mid(amp + 1);
    if (phones.isEmpty() || message.isEmpty())
        return 0;
    CSendData request;
    request.Command = REQ_SEND_SMS;
    // The request has no fields of its own for these: the phones travel in CtrlName and the
    // message in TableName.
    request.CtrlName = phones;
    request.TableName = message;
    // The message is stored in the outbox to be sent: it waits as a save does.
    return sendAndTake(RT_SMS, request);
}

// Target and Values are filled for every sender with arguments, even when the result is 0; the
// keys and the result 1 come only when Param is "1".
LRESULT PanelEngine::AnswerSource(MessageArgs *args)
{
    if (!args)
        return 0;
    // The statement as designed, its values beside it.
    args->Target = DataSql;
    args->Values = ParamValues;
    if (args->Param != QLatin1String("1"))
        return 0;
    // Param is the switch on the way in and the key field list on the way out, so it may be
    // overwritten only after the test above.
    args->Param = KeyFields;
    args->Value = BuildKeyValueList();
    args->Delivered = 1;
    return 1;
}

LRESULT PanelEngine::InitialiseData()
{
    // Emptying every user table is for designers only, and only after they confirm it.
    if (!g_nMayDesign) {
        platform::prompt().messageBox(window(), QStringLiteral("您没有设计权限，不能初始化系统数据"),
                                      QStringLiteral("提示"), platform::MB_OK);
        return 0;
    }
    if (platform::prompt().messageBox(window(),
                                      QStringLiteral("系统数据初始化将清空所有业务数据，确定要继续吗？"),
                                      QStringLiteral("提示"), platform::MB_YESNO)
        != platform::IDYES)
        return 0;
    CSendData request;
    request.Command = REQ_CLEAR_DATABASE;
    CGetData reply;
    // A failed request or a status other than 1 answers 0 without a message from here; the
    // completion box appears only after status 1.
    if (!SendRequest(reply, request) || reply.Status != 1)
        return 0;
    platform::prompt().messageBox(window(), QStringLiteral("系统数据初始化完成"),
                                  QStringLiteral("提示"), platform::MB_OK);
    return 1;
}

// Sends the grid's name as CtrlName and the text from Value as Contents, with the panel's ModelId
// as Param.
LRESULT PanelEngine::StoreGridLayout(MessageArgs *args)
{
    if (!args)
        return 0;
    CSendData request;
    request.Command = REQ_GET_DESIGN_BY_PATH;
    request.CtrlName = args->Target;
    request.Contents = args->Value;
    request.Param = ModelId;
    CGetData reply;
    SendRequest(reply, request);
    // The reply is not examined: 1 means that the request was made, not that it succeeded.
    return 1;
}

// Works in two stages: window types above 0 first validate their edits, rich edits and lists, then
// the type decides. Types 0, 2 and 5 close at once, 1 and 3 collect values for the opener, and any
// other type returns false and stays open.
bool PanelEngine::confirmWindow()
{
    if (WindowType > 0) {
        // Read once before the loop, since the messages sent in it can move the focus.
        const bool hadFocus = QApplication::focusWidget() != nullptr;
        // Iterates over a copy, because handlers of the messages below may change AllControls
        // while the loop runs.
        const QList<CtrlEntry> controls = AllControls;
        for (const CtrlEntry &entry : controls) {
            const int kind = GetControlKind(entry.control);
            if (kind != CK_EDIT && kind != CK_RICHEDIT && kind != CK_LISTBOX)
                continue;
            MessageArgs args;
            args.Target = entry.name;
            SendMessage(window(), WM_SENDTOWND, MT_VALIDATE, LPARAM(&args));
            // Only the exact text "0" rejects the control and stops the confirmation; a Value that
            // validation leaves empty passes.
            if (args.Value == QLatin1String("0"))
                return false;
            // The same args go on to MT_CHECK, so whatever validation left in Value travels with
            // them.
            if (hadFocus)
                SendMessage(window(), WM_SENDTOWND, MT_CHECK, LPARAM(&args));
        }
    }
    if (WindowType == 0 || WindowType == 2 || WindowType == 5) {
        m_host->ClosePanel(MT_OK);
        return true;
    }
    if (WindowType != 1 && WindowType != 3)
        return false;
    // A collection window hands the submitted values to its opener: a value the user left as
    // the window showed it goes back as it was given, not in the form the control shows it.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const CtrlEntry &entry : std::as_const(AllControls)) {
        QString value;
        // Entries whose control is gone, or whose value is not collected, leave no item in the
        // document.
        if (!entry.control || !CollectedValue(entry.control, &value))
            continue;
        // A value the control made itself that the user left is marked: a new record does not
        // take it as typed.
        const bool untouched = MadeItsOwnValue(entry.control) && m_given.KeptAsLoaded(entry.control, value);
        WriteCollectedValue(writer, entry.name, m_given.Submitted(entry.control, value), untouched);
    }
    writer.writeEndElement();
    // The opener may save the values now; when that fails the window stays open with them.
    if (AcceptCollected) {
        // A second confirmation that arrives while the opener is still handling the first is
        // refused, so the same values are not handed over twice.
        if (m_accepting)
            return false;
        // The opener's handler may destroy the window. In that case the method returns before
        // touching a member again, as this object may have gone with it.
        QPointer<QWidget> alive = window();
        m_accepting = true;
        const bool accepted = AcceptCollected(text);
        if (!alive)
            return false;
        // Reset before the result is looked at, so that after a refusal the user can correct the
        // values and confirm again.
        m_accepting = false;
        if (!accepted)
            return false;
    }
    // Set only after acceptance and before ClosePanel, so a refused attempt leaves ResultText
    // alone and the text is in place when closing begins.
    ResultText = text;
    m_host->ClosePanel(MT_OK);
    return true;
}
