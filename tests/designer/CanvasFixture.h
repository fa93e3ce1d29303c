#pragma once
// What the canvas suites share: a real system database, the main window's stand-in, a scripted
// prompt, and a shown canvas loaded with a stored design that the mouse reaches through the
// canvas's overlay in canvas coordinates.
#include "controls/CtrlEntry.h"
#include "data/CADORecordset.h"
#include "data/ObjectArchive.h"
#include "designer/CDlgView.h"
#include "foundation/ControlKinds.h"
#include "panel/CMyLog.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/panel/PanelFixture.h"

#include <QTest>

#include <memory>

namespace canvas {

inline QWidget *Named(const QList<CtrlEntry> &list, const QString &name)
{
    for (const CtrlEntry &entry : list)
        if (entry.name == name)
            return entry.control;
    return nullptr;
}

inline QStringList Names(const QList<CtrlEntry> &list)
{
    QStringList out;
    for (const CtrlEntry &entry : list)
        out << entry.name;
    return out;
}

// The record placed at rect.
inline std::unique_ptr<CDlgFile1> At(std::unique_ptr<CDlgFile1> r, const QRect &rect)
{
    r->Left = rect.x();
    r->Top = rect.y();
    r->Width = rect.width();
    r->Height = rect.height();
    return r;
}

inline void Click(CDlgView &view, const QPoint &at, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(view.Overlay(), Qt::LeftButton, modifiers, at);
}

inline void Drag(CDlgView &view, const QPoint &from, const QPoint &to,
                 Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(view.Overlay(), Qt::LeftButton, modifiers, from);
    QTest::mouseMove(view.Overlay(), (from + to) / 2);
    QTest::mouseMove(view.Overlay(), to);
    QTest::mouseRelease(view.Overlay(), Qt::LeftButton, modifiers, to);
}

// A point inside a control, in canvas coordinates.
inline QPoint Inside(CDlgView &view, const QWidget *control, const QPoint &offset = QPoint(3, 3))
{
    return view.CanvasRect(control).topLeft() + offset;
}

struct Fixture {
    DesignRightSession administrator; // the administrator's session
    DesignDatabase db;
    MainWindowStandIn mainWindow;
    ScriptedPrompt prompt;
    std::unique_ptr<CDlgView> view;

    // Stores the design as node id and opens it on a shown canvas.
    bool open(int id, const CDlgFile1 &root)
    {
        if (!db.isValid() || !db.storeDesign(id, root))
            return false;
        view = std::make_unique<CDlgView>();
        view->resize(1000, 800);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->LoadDesign(0, 0, id, 2);
        return view->DesignedWindow() != nullptr;
    }
    QWidget *named(const QString &name) const { return Named(view->ControlList, name); }
    // A point of the designed window's client area, in canvas coordinates.
    QPoint inWindow(const QPoint &client) const
    {
        return view->CanvasRect(view->DesignedWindow()).topLeft() + client;
    }
};

} // namespace canvas
