#include "panel/PanelEngine.h"

#include "controls/CEditCh.h"
#include "controls/CRichEditCh.h"
#include "controls/ControlContract.h"
#include "controls/EnterOrder.h"
#include "controls/LinkedWindow.h"
#include "controls/ParameterWindow.h"
#include "panel/CMyLog.h"
#include "platform/Prompt.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QApplication>
#include <QXmlStreamWriter>

PanelEngine::PanelEngine(PanelHost *host)
    : m_host(host)
{
    // Command buttons ask for their parameters in a pop-up panel of the given window.
    SetParameterWindowOpener([](int modelId, QString *values) {
        QString collected;
        if (CMyLog::RunModal(nullptr, modelId, QString(), &collected) != platform::IDOK)
            return false;
        *values = collected;
        return true;
    });
}

PanelEngine::~PanelEngine()
{
    DestroyControls();
}

QWidget *PanelEngine::window() const
{
    return m_host->PanelWindow();
}

LRESULT PanelEngine::RouteToNamedControl(WPARAM wParam, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (!args)
        return 0;
    const qsizetype colon = args->Target.indexOf(u':');
    if (colon >= 1) {
        args->Param = args->Target.mid(colon + 1);
        args->Target = args->Target.left(colon);
    }
    LRESULT result = 0;
    if (args->Target == WindowName) {
        args->Delivered = 1;
        result = SendMessage(window(), WM_DATACHANGE, wParam, lParam);
    }
    // The receiver is taken before the send: its handler may change the lists. A "?name" asks
    // for a value with the name in any case; a control spelled exactly so comes first.
    QPointer<QWidget> receiver;
    bool found = false;
    for (const CtrlEntry &entry : AllControls) {
        if (entry.name == args->Target) {
            receiver = entry.control;
            found = true;
            break;
        }
    }
    for (qsizetype i = 0; !found && wParam == MT_GET_VALUE && i < AllControls.size(); ++i) {
        if (AllControls.at(i).name.compare(args->Target, Qt::CaseInsensitive) == 0) {
            receiver = AllControls.at(i).control;
            found = true;
        }
    }
    if (found && receiver) {
        args->Delivered = 1;
        result = SendMessage(receiver, WM_DATACHANGE, wParam, lParam);
    }
    return result;
}

LRESULT PanelEngine::OnHotKey(int keyId)
{
    for (const HotKeyEntry &entry : HotKeyList) {
        // The key of a button a right hid or disabled presses nothing.
        if (entry.keyId == keyId && !BarredByRight(entry.button)) {
            QPointer<QObject> button = entry.button;
            MessageArgs args;
            SendMessage(button, WM_DATACHANGE, MT_CLICK, LPARAM(&args));
            break;
        }
    }
    return 1;
}

bool PanelEngine::AskFocusedControl()
{
    return AskFocusedInputControl(window());
}

QString PanelEngine::CollectDetailLists()
{
    if (DetailBinding.isEmpty())
        return {};
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    const QStringList names = DetailBinding.split(u';');
    for (const QString &name : names) {
        MessageArgs args;
        args.Value = name;
        SendMessage(window(), WM_DATACHANGE, MT_COLLECT_GRID_LISTS, LPARAM(&args));
        if (!args.Value.isEmpty())
            writer.writeTextElement(QStringLiteral("ITEM"), args.Value);
    }
    writer.writeEndElement();
    return text;
}

void PanelEngine::DestroyControls()
{
    // A message list still running in one of them must not reach the panel that comes next.
    for (const CtrlEntry &entry : std::as_const(AllControls))
        StopMessageQueues(entry.control);
    for (const CtrlEntry &entry : std::as_const(ControlList)) {
        if (!entry.control)
            continue;
        // A command from inside one of these controls may have closed the panel: delete later,
        // once the handler that is running has returned.
        entry.control->hide();
        entry.control->deleteLater();
    }
    ControlList.clear();
    AllControls.clear();
    // The record of the panel that goes: a save or delete of the next one never uses its keys.
    FieldList.clear();
    m_given.Clear();
    if (LookupWindow) {
        LookupWindow->deleteLater();
        LookupWindow = nullptr;
    }
    HotKeyList.clear();
}

QString PanelEngine::GetControlValue(const QString &reference)
{
    return ControlValueIn(AllControls, reference);
}

void PanelEngine::SetControlValue(const QString &reference, const QString &value,
                                  Qt::CaseSensitivity names)
{
    QString target = reference;
    QString param;
    QString name = reference;
    const qsizetype dash = reference.indexOf(u'-');
    if (dash >= 1) {
        target = reference.left(dash);
        param = reference.mid(dash + 1);
        name = param;
    }
    QList<QPointer<QWidget>> receivers;
    for (const CtrlEntry &entry : std::as_const(AllControls)) {
        if (entry.name.compare(name, names) == 0)
            receivers.append(entry.control);
    }
    for (const QPointer<QWidget> &control : receivers) {
        if (!control)
            continue;
        MessageArgs args;
        args.Target = target;
        args.Param = param;
        args.Value = value;
        args.Sender = window();
        SendMessage(control, WM_DATACHANGE, MT_SET_VALUE, LPARAM(&args));
    }
}

bool PanelEngine::IsBoundTo(const CtrlEntry &entry, const QString &field)
{
    return entry.control && entry.name.compare(field, Qt::CaseInsensitive) == 0;
}

namespace {

// A one-line or multi-line edit box whose text a save would submit (not one that only shows).
bool isSubmittingEditBox(QWidget *control)
{
    if (const auto *edit = qobject_cast<CEditCh *>(control))
        return edit->ControlRole == 0;
    if (const auto *text = qobject_cast<CRichEditCh *>(control))
        return text->ControlRole == 0;
    return false;
}

} // namespace

void PanelEngine::ClearRecordControls()
{
    QList<QPair<QString, QPointer<QWidget>>> bound;
    for (const CtrlEntry &entry : std::as_const(AllControls)) {
        bool isBound = false;
        for (const NameValueItem &field : std::as_const(FieldList))
            isBound = isBound || IsBoundTo(entry, field.Name);
        if (isBound || isSubmittingEditBox(entry.control))
            bound.append({entry.name, entry.control});
    }
    for (const auto &[name, control] : bound) {
        if (!control)
            continue;
        MessageArgs args;
        args.Target = name;
        args.Sender = window();
        SendMessage(control, WM_DATACHANGE, MT_SET_VALUE, LPARAM(&args));
        // Emptied by the panel, not by the user: what it shows now is where a new record starts.
        if (control)
            m_given.Remember(control, QString(), valueOf({name, control, QString()}));
    }
}

QString PanelEngine::valueOf(const CtrlEntry &entry)
{
    return ControlValueIn({entry}, entry.name);
}

void PanelEngine::rememberField(const QString &field, const QString &value)
{
    const QList<CtrlEntry> controls = AllControls;
    for (const CtrlEntry &entry : controls)
        if (IsBoundTo(entry, field))
            m_given.Remember(entry.control, value, valueOf(entry));
}

void PanelEngine::rememberTheRest()
{
    const QList<CtrlEntry> controls = AllControls;
    for (const CtrlEntry &entry : controls) {
        if (!entry.control || m_given.Knows(entry.control))
            continue;
        // Read as a collection reads it, without a message to controls that submit nothing.
        QString shown;
        CollectedValue(entry.control, &shown);
        m_given.RememberAsLoaded(entry.control, shown);
    }
}

void PanelEngine::rememberSaved()
{
    const QList<CtrlEntry> controls = AllControls;
    for (const NameValueItem &field : std::as_const(FieldList))
        for (const CtrlEntry &entry : controls) {
            if (!IsBoundTo(entry, field.Name))
                continue;
            const QString current = valueOf(entry);
            if (m_given.Changed(entry.control, current))
                m_given.Remember(entry.control, current, current);
        }
}

QStringList PanelEngine::ChangedUnboundControls(const QStringList &fields)
{
    QStringList names;
    const QList<CtrlEntry> controls = AllControls;
    for (const CtrlEntry &entry : controls) {
        QString value;
        if (!entry.control || !CollectedValue(entry.control, &value) || value.isEmpty()
            || !m_given.Changed(entry.control, value) || names.contains(entry.name))
            continue;
        bool bound = false;
        for (const QString &field : fields)
            bound = bound || IsBoundTo(entry, field);
        if (!bound)
            names.append(entry.name);
    }
    return names;
}

LRESULT PanelEngine::SetValuesFromDocument(const QString &document)
{
    QList<XmlItem> items;
    if (!ReadXmlItems(document, &items))
        return 0;
    for (const XmlItem &item : items)
        SetControlValue(item.attribute(QStringLiteral("KEY")), item.text);
    return 1;
}
