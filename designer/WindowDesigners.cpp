/*
 * Keeps one designer frame per node id in a static map of guarded pointers; a destroyed frame
 * reads as null there, so the next call makes a new one.
 */
#include "designer/WindowDesigners.h"

#include "designer/CDlgFrame.h"
#include "designer/CDlgView.h"

#include <QHash>
#include <QPointer>

namespace {

QHash<int, QPointer<CDlgFrame>> &openDesigners()
{
    static QHash<int, QPointer<CDlgFrame>> frames;
    return frames;
}

} // namespace

CDlgFrame *OpenDesignerFrame(const DesignerTarget &target,
                             std::function<void(int nodeId, int windowType)> saved,
                             std::function<QSize()> referenceSize)
{
    QPointer<CDlgFrame> &open = openDesigners()[target.nodeId];
    // For a frame still open, the callbacks passed in are dropped and the design is not reloaded.
    if (open) {
        open->showMaximized();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *frame = new CDlgFrame;
    open = frame;
    frame->View()->DesignSaved = std::move(saved);
    frame->View()->ReferenceSize = std::move(referenceSize);
    frame->showMaximized();
    frame->View()->LoadDesign(target.parentId, target.parentNodeType, target.nodeId,
                              target.nodeType);
    return frame;
}
