/*
 * Turns an open-window text into a model id and a parameter document, sends both to the main
 * window, and reads values out of a window's controls. OpenLinkedWindow calls
 * ResolveOpenWindowText first and sends nothing when the result leaves send false. The resolver
 * knows no controls itself: it reaches them through the valueOf and isControl callbacks.
 * ControlValueIn and IsControlReference do those two lookups over a list of control entries.
 */
#include "controls/LinkedWindow.h"

#include "platform/Messages.h"
#include "platform/TextConvert.h"
#include "foundation/MessageType.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QPointer>
#include <QXmlStreamWriter>

namespace {

// A name or value source: each "?ref" in it is the reference's value, a control's name its value
// (when asked), any other text itself. The references are read after the list is split, so a
// value may hold ";", "=" or "@" and still stays one value.
QString resolveSource(const QString &source, const ControlValueReader &valueOf,
                      const ControlNameTest *isControl)
{
    // This path returns before the control test, so a filled text is not looked up again as a
    // control name.
    if (source.contains(ParamMarker)) {
        const ReferenceLookup lookup = [&valueOf](const QString &reference) -> std::optional<QString> {
            return valueOf(reference);
        };
        return FillReferences(source, {lookup, {}, {}}, ParamLiteral::AsWritten);
    }
    if (isControl && (*isControl)(source))
        return valueOf(source);
    return source;
}

} // namespace

LinkedWindowRequest ResolveOpenWindowText(const QString &text, const ControlValueReader &valueOf,
                                          const ControlNameTest &isControl)
{
    LinkedWindowRequest request;
    QString target = text;
    const qsizetype at = text.indexOf(u'@');
    // The "?" of a target is looked up only inside this branch; without an "@" past index 0 the
    // whole text goes to LeadingInt as it stands.
    if (at >= 1) {
        target = text.left(at);
        QString list = text.mid(at + 1);
        if (target.startsWith(u'?'))
            target = valueOf(target.mid(1));
        // Leaving here keeps send false and the parameters empty, because send is set only at the
        // end.
        if (target.isEmpty())
            return request;
        QXmlStreamWriter writer(&request.parameters);
        writer.writeStartElement(QStringLiteral("Contents"));
        while (!list.isEmpty()) {
            const QString item = PopToken(list, QStringLiteral(";"));
            // Only the first "=" splits: "A=x=1" gives the name "A" and the source "x=1". An item
            // without "=" is all name and gets an empty value.
            const qsizetype eq = item.indexOf(u'=');
            // No control test is passed for the name, so a plain name equal to a control's stays a
            // literal key.
            const QString name = resolveSource(eq < 0 ? item : item.left(eq), valueOf, nullptr);
            if (name.isEmpty())
                continue;
            const QString value =
                resolveSource(eq < 0 ? QString() : item.mid(eq + 1), valueOf, &isControl);
            writer.writeStartElement(QStringLiteral("ITEM"));
            writer.writeAttribute(QStringLiteral("KEY"), name);
            WriteXmlText(writer, value);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    request.send = true;
    request.modelId = LeadingInt(target);
    return request;
}

LRESULT OpenLinkedWindow(QObject *requester, const QString &text, const ControlValueReader &valueOf,
                         const ControlNameTest &isControl)
{
    const LinkedWindowRequest request = ResolveOpenWindowText(text, valueOf, isControl);
    if (!request.send)
        return 0;
    // The parameters and this struct travel as addresses of locals, so the receiver may use them
    // only until the send returns.
    OpenModuleRequest open{requester, request.modelId, true};
    return SendMainWindowMessage(WM_BTNPRESSED, WPARAM(&request.parameters), LPARAM(&open));
}

bool IsControlReference(const QList<CtrlEntry> &controls, const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    // "Grid0:ID" is tested as "Grid0"; ":ID" has its colon at index 0 and is compared whole.
    const QString name = colon >= 1 ? text.left(colon) : text;
    for (const CtrlEntry &entry : controls)
        if (entry.name == name)
            return true;
    return false;
}

QString ControlValueIn(const QList<CtrlEntry> &controls, const QString &reference)
{
    QString name = reference;
    // Without a usable colon the part stays the full reference, so "Edit1" is asked with Param
    // "Edit1".
    QString part = reference;
    const qsizetype colon = reference.indexOf(u':');
    if (colon >= 1) {
        name = reference.left(colon);
        part = reference.mid(colon + 1);
    }
    for (const CtrlEntry &entry : controls) {
        if (entry.name != name)
            continue;
        // The first entry of the name decides: when it has no control the answer is empty, and
        // later entries of that name are not tried.
        if (!entry.control)
            return {};
        QPointer<QWidget> control = entry.control;
        MessageArgs args;
        args.Target = entry.name;
        args.Param = part;
        SendMessage(control, WM_DATACHANGE, MT_GET_VALUE, LPARAM(&args));
        return args.Value;
    }
    return {};
}
