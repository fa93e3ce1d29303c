// Design loading and control building of the panel engine.
#include "panel/PanelEngine.h"

#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ObjectArchive.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "panel/ControlBuilders.h"
#include "panel/ModuleRights.h"
#include "data/StoredDesignRow.h"
#include "panel/WindowRecord.h"
#include "foundation/ControlKinds.h"
#include "foundation/Session.h"
#include "foundation/StartupText.h"
#include "foundation/WindowMessages.h"

namespace {

// The window's stored design, as the panel asks for it.
bool queryWindowDesign(int modelId, CGetData *reply)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Route = 0;
    request.BinaryAsBuffers = 1;
    // Stand-alone the design read at every open is read again only when the database changed.
    request.ReusesReply = true;
    request.Sql = QStringLiteral("select NodeType,ShowObject from  model where id=%1").arg(modelId);
    return SendRequest(*reply, request) && reply->Status == 1;
}

} // namespace

bool PanelEngine::LoadDesign()
{
    if (ModelId < 1)
        return false;
    SendStartupTextEx(0, QStringLiteral("正在生成对话框..."));
    CGetData reply;
    LoadedDesign.clear();
    m_designRequestFailed = false;
    if (!queryWindowDesign(ModelId, &reply)) {
        m_designRequestFailed = true;
        return false;
    }

    const StoredDesignRow row = ReadStoredDesignRow(reply.DataXml);
    const bool sheet = m_host->IsSheet();
    const auto noDesign = [&]() {
        if (sheet)
            PostMessage(g_hMainWnd, WM_NODESTROY, WPARAM(ModelId), 0);
        return false;
    };
    if (!row.parsed || !row.hasRow)
        return noDesign();
    NodeType = row.nodeType;
    if ((NodeType != 2 && NodeType != 3 && NodeType != 5) || !row.hasShowObject)
        return noDesign();

    std::unique_ptr<CDlgFile1> root;
    if (const QByteArray *bytes = ReplyBufferBytes(reply, row.bufIndex)) {
        root = ObjectAs<CDlgFile1>(BytesToObject(*bytes));
        LoadedDesign = *bytes;
    }
    if (!root)
        return false;

    AllControls.clear();
    const DesignScale scale = m_host->PlaceDesign(root->Width, root->Height);
    copyWindowRecord(*root);
    CreateControls(root->Children, m_host->ControlParent(), &ControlList, scale);
    root.reset();
    ApplyControlRights();
    LoadInitialLists();
    SendStartupTextEx(0, QStringLiteral("生成对话框成功"));
    if (sheet) {
        window()->update();
        PostMessage(g_hMainWnd, WM_NODESTROY, WPARAM(ModelId), LPARAM(ViewLock));
    }
    return true;
}

bool PanelEngine::StoredDesignChanged() const
{
    if (ModelId < 1)
        return false;
    CGetData reply;
    if (!queryWindowDesign(ModelId, &reply))
        return false;
    const StoredDesignRow row = ReadStoredDesignRow(reply.DataXml);
    const QByteArray *bytes = row.parsed && row.hasShowObject ? ReplyBufferBytes(reply, row.bufIndex)
                                                              : nullptr;
    return bytes && *bytes != LoadedDesign;
}

void PanelEngine::copyWindowRecord(const CDlgFile1 &root)
{
    const int enterOk = EnterOk;
    LoadWindowRecord(root, *this);
    window()->setWindowTitle(Caption);
    // Enter confirms only pop-up windows.
    if (m_host->IsSheet())
        EnterOk = enterOk;
    // The tab page's engine shows one window after another: a filter typed into the last one
    // does not carry over.
    FilterText.clear();
}

void PanelEngine::CreateControls(const std::vector<std::unique_ptr<CDlgFile1>> &records,
                                 QWidget *parent, QList<CtrlEntry> *list, const DesignScale &scale)
{
    for (const auto &record : records) {
        if (!record)
            continue;
        QWidget *control = buildOne(*record, parent, scale);
        if (!control)
            continue;
        // A button's hot key belongs to the panel, wherever the button sits; the key id is the
        // key's virtual-key code.
        if (record->Kind == CK_BUTTON && record->Int8 >= 0)
            HotKeyList.append({control, record->Int8});
        const CtrlEntry entry{record->Str1, control, QString()};
        AllControls.append(entry);
        list->append(entry);
    }
}

QWidget *PanelEngine::buildOne(const CDlgFile1 &record, QWidget *parent, const DesignScale &scale)
{
    const ControlBuilder builder = ControlBuilderFor(record.Kind);
    if (!builder)
        return nullptr;
    const int left = int((float(record.Left) + float(scale.dx)) * scale.fx);
    const int top = int((float(record.Top) + float(scale.dy)) * scale.fy);
    const int width = int(float(record.Width) * scale.fx);
    const int height = BuilderHeight(record.Kind, int(float(record.Height) * scale.fy));
    ControlBuildContext context;
    // Inside a container the panel's factors apply without the offsets.
    const DesignScale inner{scale.fx, scale.fy, 0, 0};
    context.buildChildren = [this, inner](const CDlgFile1 &container, QWidget *childParent,
                                          QList<CtrlEntry> *list) {
        CreateControls(container.Children, childParent, list, inner);
    };
    context.modelId = ModelId;
    context.openParams = OpenParams;
    QWidget *control = builder(record, context, QRect(left, top, width, height), parent);
    // The module's rights stay beside the control's own, to follow the user's rights.
    if (control)
        ::ApplyModuleRights(control, OpenRights());
    return control;
}
