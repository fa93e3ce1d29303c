// The panel's action dispatcher for the commands of the panel run-time proper: close, confirm,
// refresh, calculations, values. The record, report, window and further actions answer 0 until
// they are built.
#include "panel/PanelEngine.h"

#include "controls/CStaticCh.h"
#include "controls/ControlContract.h"
#include "shell/core/ControlKinds.h"
#include "shell/core/MessageType.h"
#include "shell/core/WindowMessages.h"

#include <QApplication>
#include <QXmlStreamWriter>

LRESULT PanelEngine::OnAction(WPARAM code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    const bool sheet = m_host->IsSheet();
    switch (int(code)) {
    case MT_OK:
        if (sheet) {
            m_host->ClosePanel(MT_OK);
            return 1;
        }
        return confirmWindow() ? 1 : 0;
    case MT_CANCEL:
    case MT_CLOSE:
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
    case MT_GET_VALUE:
        if (!args)
            return 0;
        args->Value = GetControlValue(args->Target);
        return 1;
    case MT_SET_READONLY:
    case MT_SET_NOADD:
    case MT_SET_NODELETE:
        if (sheet)
            return 0;
        if (code == MT_SET_READONLY)
            ForcedReadOnly = 1;
        else if (code == MT_SET_NOADD)
            ForcedNoAdd = 1;
        else
            ForcedNoDelete = 1;
        return 1;
    default:
        return 0;
    }
}

bool PanelEngine::confirmWindow()
{
    if (WindowType > 0) {
        const bool hadFocus = QApplication::focusWidget() != nullptr;
        const QList<CtrlEntry> controls = AllControls;
        for (const CtrlEntry &entry : controls) {
            const int kind = GetControlKind(entry.control);
            if (kind != CK_EDIT && kind != CK_RICHEDIT && kind != CK_LISTBOX)
                continue;
            MessageArgs args;
            args.Target = entry.name;
            SendMessage(window(), WM_SENDTOWND, MT_VALIDATE, LPARAM(&args));
            if (args.Value == QLatin1String("0"))
                return false;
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
    // A collection window hands the submitted values to its opener.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const CtrlEntry &entry : std::as_const(AllControls)) {
        if (!entry.control)
            continue;
        if (auto *label = qobject_cast<CStaticCh *>(entry.control.data())) {
            if (label->ControlRole == 1)
                writer.writeTextElement(entry.name, label->GetValue());
        }
    }
    writer.writeEndElement();
    ResultText = text;
    m_host->ClosePanel(MT_OK);
    return true;
}
