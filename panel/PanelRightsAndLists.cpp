// The two steps right after a panel's controls are built: the user's rights on single controls
// of the window, and the option lists its drop-down and checked lists take from statements.
#include "panel/PanelEngine.h"

#include "controls/CCheckListBoxCh.h"
#include "controls/CListBoxCh.h"
#include "controls/ControlContract.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/QueryRequests.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Messages.h"
#include "platform/TextConvert.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/UserFunctionNode.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The control-rights document of a window: CtrlSet of the first node of the main window's
// rights tree with that id; empty when there is none.
QString controlRightsOf(int modelId)
{
    const auto *owner = dynamic_cast<const RightsTreeOwner *>(g_hMainWnd.data());
    if (!owner)
        return {};
    for (const UserFunctionNode &node : owner->UserRights())
        if (node.ID == modelId)
            return node.CtrlSet;
    return {};
}

struct ControlRight {
    QString name;
    QList<int> codes; // in the order the rights are sent
};

// The CTRL elements under the root of a rights document; false when the text does not parse.
bool readControlRights(const QString &document, QList<ControlRight> *rights)
{
    static const struct {
        const char *attribute;
        int code;
    } flags[] = {{"ReadOnly", MT_SET_READONLY}, {"NoAdd", MT_SET_NOADD},
                 {"NoDelete", MT_SET_NODELETE}, {"Hide", MT_HIDE},
                 {"Disabled", MT_DISABLE}};
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return false;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("CTRL")) {
            ControlRight right;
            right.name = reader.attributes().value(QLatin1String("Name")).toString();
            for (const auto &flag : flags)
                if (LeadingInt(reader.attributes().value(QLatin1String(flag.attribute)).toString()))
                    right.codes.append(flag.code);
            rights->append(right);
        }
        reader.skipCurrentElement();
    }
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// The option statement of a list control that the window runs for it: a source with "select"
// or "exec" (as written, lower case) and no parameter.
QString initialListStatement(const QWidget *control)
{
    QString source;
    if (const auto *list = qobject_cast<const CListBoxCh *>(control))
        source = list->m_strSource;
    else if (const auto *checked = qobject_cast<const CCheckListBoxCh *>(control))
        source = checked->m_strSource;
    const bool statement = source.contains(QLatin1String("select"))
        || source.contains(QLatin1String("exec"));
    return statement && !source.contains(ParamMarker) ? source : QString();
}

struct NamedRows {
    QString name;
    QString document; // Contents with one ITEM per row
};

// The reply of REQ_MULTI_QUERY: per named query, its rows as a Contents document.
bool readListRows(const QString &xml, QList<NamedRows> *lists)
{
    return ForEachXmlItem(xml, [lists](QXmlStreamReader &reader) {
        NamedRows list;
        list.name = reader.attributes().value(QLatin1String("NAME")).toString();
        QXmlStreamWriter writer(&list.document);
        writer.writeStartElement(QStringLiteral("Contents"));
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("ITEM"))
                writer.writeTextElement(QStringLiteral("ITEM"),
                                        reader.readElementText(QXmlStreamReader::IncludeChildElements));
            else
                reader.skipCurrentElement();
        }
        writer.writeEndElement();
        lists->append(list);
    });
}

// The first control of that name: the one a command by that name reaches.
QPointer<QWidget> firstControlNamed(const QList<CtrlEntry> &controls, const QString &name)
{
    for (const CtrlEntry &entry : controls)
        if (entry.name == name)
            return entry.control;
    return {};
}

} // namespace

void PanelEngine::ApplyControlRights()
{
    const QString document = controlRightsOf(ModelId);
    QList<ControlRight> rights;
    if (document.isEmpty() || !readControlRights(document, &rights))
        return;
    QPointer<QWidget> alive = window();
    for (const ControlRight &right : std::as_const(rights)) {
        // Hiding and disabling are the control's state, which no later command lifts; the
        // commands still go, for what each control does on them.
        const QPointer<QWidget> control = firstControlNamed(AllControls, right.name);
        for (int code : right.codes) {
            if (code == MT_HIDE || code == MT_DISABLE)
                ImposeControlRight(control, code == MT_HIDE ? kHiddenByRight : kDisabledByRight);
            MessageArgs args;
            args.Target = right.name;
            SendMessage(alive, WM_SENDTOWND, WPARAM(code), LPARAM(&args));
        }
    }
}

void PanelEngine::ApplyModuleRights(const ModuleRights &rights)
{
    OpenReadOnly = rights.readOnly;
    OpenNoAdd = rights.noAdd;
    OpenNoDelete = rights.noDelete;
    for (const CtrlEntry &entry : std::as_const(AllControls))
        if (entry.control)
            ::ApplyModuleRights(entry.control, rights);
    ApplyControlRights();
}

void PanelEngine::LoadInitialLists()
{
    QString document;
    QXmlStreamWriter writer(&document);
    bool asks = false;
    for (const CtrlEntry &entry : std::as_const(AllControls)) {
        if (!entry.control)
            continue;
        const QString statement = initialListStatement(entry.control);
        if (statement.isEmpty())
            continue;
        if (!asks)
            writer.writeStartElement(QStringLiteral("Contents"));
        asks = true;
        writer.writeStartElement(QStringLiteral("ITEM"));
        writer.writeAttribute(QStringLiteral("NAME"), entry.name);
        writer.writeCharacters(statement);
        writer.writeEndElement();
    }
    if (asks)
        writer.writeEndElement();
    else
        document = kNoListsDocument;

    CSendData request;
    request.Command = REQ_MULTI_QUERY;
    request.Sql = document;
    request.PageSize = 0;
    CGetData reply;
    QList<NamedRows> lists;
    if (!SendRequest(reply, request) || reply.Status != 1 || reply.DataXml == kNoListsDocument
        || !readListRows(reply.DataXml, &lists))
        return;
    for (const NamedRows &list : std::as_const(lists)) {
        if (list.name.isEmpty())
            continue;
        const QPointer<QWidget> receiver = firstControlNamed(AllControls, list.name);
        QString rows = list.document;
        SendMessage(receiver, WM_INITDATA, 0, LPARAM(&rows));
    }
}
