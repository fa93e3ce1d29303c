/*
 * Keeps one designer frame per node id in a static hash of guarded pointers, so a second opening
 * raises the first frame.
 */
#include "report/ReportDesigners.h"

#include "report/CReportFrm.h"
#include "report/CReportView.h"

#include <QHash>
#include <QPointer>

namespace {

QHash<int, QPointer<CReportFrm>> &openReportDesigners()
{
    static QHash<int, QPointer<CReportFrm>> frames;
    return frames;
}

} // namespace

CReportFrm *OpenReportDesignFrame(int parentNodeId, int nodeId, std::function<void(int nodeId)> saved)
{
    QPointer<CReportFrm> &open = openReportDesigners()[nodeId];
    // The guarded pointer turns null when its frame is destroyed; the entry is then refilled
    // below. An open frame keeps its earlier saved callback.
    if (open) {
        open->showMaximized();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *frame = new CReportFrm;
    open = frame;
    frame->View()->DesignSaved = std::move(saved);
    frame->showMaximized();
    LoadReportDesign(parentNodeId, frame->View(), nodeId);
    return frame;
}
