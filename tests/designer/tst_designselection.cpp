// Picking, dragging, deleting, converting and ordering controls on the designer's canvas with
// the mouse: group boxes picked on their edges, a multiple selection dragged along, the window
// resized from its handles, the layout commands on the picked controls, deletions that leave
// nothing dangling and take the grids' rules only after a save, conversions, the tab order.
#include "controls/CEditCh.h"
#include "controls/CGroupBox.h"
#include "controls/CStaticCh.h"
#include "data/CADORecordset.h"
#include "designer/DesignerCommands.h"
#include "designer/LayoutCommands.h"
#include "designer/records/DesignRecord.h"
#include "shell/DesignFrame.h"
#include "tests/designer/CanvasFixture.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

using namespace canvas;

namespace {

int enterOrder(QWidget *control)
{
    CDlgFile1 r;
    r.Kind = GetControlKind(control);
    SaveDesignSlots(control, r);
    return r.Int5;
}

} // namespace

class TestDesignSelection : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    // Edits A, B, C, D in a row, a group box G holding edit GE, a label L.
    void openRow()
    {
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        int x = 10;
        for (const char *name : {"A", "B", "C", "D"}) {
            root->Children.push_back(design::Control(CK_EDIT, QString::fromLatin1(name), QRect(x, 10, 60, 22)));
            x += 100;
        }
        auto group = At(design::GroupBox(QStringLiteral("G")), QRect(10, 100, 200, 150));
        group->Children.push_back(design::Control(CK_EDIT, QStringLiteral("GE"), QRect(20, 30, 80, 22)));
        root->Children.push_back(std::move(group));
        root->Children.push_back(design::Label(QStringLiteral("L"), QRect(300, 100, 80, 20)));
        f = std::make_unique<Fixture>();
        QVERIFY(f->open(5, *root));
    }

    QPoint centre(const char *name) const
    {
        return f->view->CanvasRect(f->named(QString::fromLatin1(name))).center();
    }

private slots:
    void cleanup() { f.reset(); }

    // A fresh group box is picked on its edge with a tracker 5 px taller: a drag that keeps that
    // height leaves it; the tracker then fits it and the next drag moves it.
    void groupBoxFirstDragStays()
    {
        openRow();
        CDlgView &view = *f->view;
        QWidget *group = f->named(QStringLiteral("G"));
        const QRect before = group->geometry();
        const QRect canvas = view.CanvasRect(group);
        const QPoint edge(canvas.left() + 2, canvas.top() + 60);
        Drag(view, edge, edge + QPoint(30, 20));
        QCOMPARE(view.SelectedControl.data(), group);
        QCOMPARE(group->geometry(), before);
        QCOMPARE(view.Tracker.Rect, canvas);
        QCOMPARE(view.Modified, 0);

        Drag(view, edge + QPoint(10, 0), edge + QPoint(40, 20));
        QCOMPARE(group->geometry(), before.translated(30, 20));
        QCOMPARE(view.Modified, 1);
        // A press inside the box, off the tracker, reaches the edit it holds.
        view.SelectedControl = nullptr;
        view.Tracker.Rect = QRect();
        Click(view, centre("GE"));
        QCOMPARE(view.SelectedControl.data(), f->named(QStringLiteral("GE")));
    }

    // A, B, C picked with Ctrl, then D without: dragging D moves A, B, C and not D; every press
    // carries its own Ctrl state.
    void multipleSelectionMovesTogether()
    {
        openRow();
        CDlgView &view = *f->view;
        for (const char *name : {"A", "B", "C"})
            Click(view, centre(name), Qt::ControlModifier);
        QCOMPARE(view.MultiSelect, 1);
        QCOMPARE(view.SelectionList.size(), 2 + 1);
        Click(view, centre("D"));
        QCOMPARE(view.MultiSelect, 0);
        QCOMPARE(view.SelectionList.size(), 3);
        QCOMPARE(view.SelectedControl.data(), f->named(QStringLiteral("D")));
        QMap<QString, QPoint> before;
        for (const char *name : {"A", "B", "C", "D"})
            before[QString::fromLatin1(name)] = f->named(QString::fromLatin1(name))->pos();
        Drag(view, centre("D"), centre("D") + QPoint(15, 40));
        for (const char *name : {"A", "B", "C"})
            QCOMPARE(f->named(QString::fromLatin1(name))->pos(), before[QString::fromLatin1(name)] + QPoint(15, 40));
        QCOMPARE(f->named(QStringLiteral("D"))->pos(), before[QStringLiteral("D")]);
        QCOMPARE(view.Modified, 1);

        // A plain press on the window's own surface empties the selection and picks the window.
        Click(view, f->inWindow(QPoint(600, 400)));
        QVERIFY(view.SelectionList.isEmpty());
        QCOMPARE(view.SelectedControl.data(), static_cast<QWidget *>(view.DesignedWindow()));
    }

    // The window is resized from its bottom-right handle; the canvas grows with it.
    void windowResizedFromItsHandle()
    {
        openRow();
        CDlgView &view = *f->view;
        Click(view, f->inWindow(QPoint(600, 400)));
        const QRect outer = view.WindowRect();
        QCOMPARE(view.Tracker.Rect, outer);
        const QPoint handle = view.Tracker.HandleRect(DesignTracker::HitBottomRight).center();
        Drag(view, handle, handle + QPoint(-100, -50));
        QCOMPARE(view.WindowRect().size(), outer.size() - QSize(100, 50));
        QCOMPARE(view.Surface()->size(), outer.size() - QSize(100, 50) + QSize(50, 50));
        QCOMPARE(view.Modified, 1);
    }

    // Ctrl+A, Ctrl+B, then D: 左对齐 gives A D's left, B (the last entry) stays; the selection
    // empties. With one entry nothing moves and the flag stays.
    void layoutCommandOnThePick()
    {
        openRow();
        CDlgView &view = *f->view;
        Click(view, centre("A"), Qt::ControlModifier);
        view.OnCommand(ID_ALIGN_TOP);
        QCOMPARE(view.Modified, 0);
        QCOMPARE(view.SelectionList.size(), 1);
        Click(view, centre("GE"), Qt::ControlModifier);
        Click(view, centre("D"));
        const QPoint bBefore = f->named(QStringLiteral("GE"))->pos();
        view.OnCommand(ID_ALIGN_LEFT);
        QCOMPARE(view.CanvasRect(f->named(QStringLiteral("A"))).left(),
                 view.CanvasRect(f->named(QStringLiteral("D"))).left());
        QCOMPARE(f->named(QStringLiteral("GE"))->pos(), bBefore);
        QVERIFY(view.SelectionList.isEmpty());
        QCOMPARE(view.Modified, 1);

        // Inside a group box a control moves in its own parent's coordinates.
        Click(view, centre("B"), Qt::ControlModifier);
        Click(view, centre("GE"), Qt::ControlModifier);
        view.OnCommand(ID_ALIGN_TOP);
        QCOMPARE(view.CanvasRect(f->named(QStringLiteral("B"))).top(),
                 view.CanvasRect(f->named(QStringLiteral("GE"))).top());
    }

    // Deleting the picked controls or all of them leaves nothing listed or picked; a grid's
    // rules go only after the next successful save, at any depth, unless a saved control keeps
    // the name.
    void deletingTakesGridRulesOnlyAfterASave()
    {
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        root->Children.push_back(At(design::Grid(QStringLiteral("Top")), QRect(10, 10, 150, 100)));
        auto group = At(design::GroupBox(QStringLiteral("G")), QRect(200, 10, 250, 200));
        group->Children.push_back(At(design::Grid(QStringLiteral("Deep")), QRect(10, 20, 100, 80)));
        group->Children.push_back(design::Control(CK_EDIT, QStringLiteral("E"), QRect(10, 120, 80, 22)));
        root->Children.push_back(std::move(group));
        auto strip = At(design::TabStrip(QStringLiteral("T")), QRect(10, 250, 300, 150));
        auto page = design::TabPage(QStringLiteral("页"));
        page->Children.push_back(At(design::Grid(QStringLiteral("OnPage")), QRect(5, 5, 100, 80)));
        strip->Children.push_back(std::move(page));
        root->Children.push_back(std::move(strip));
        f = std::make_unique<Fixture>();
        QVERIFY(f->open(5, *root));
        for (const char *name : {"Top", "Deep", "OnPage", "Kept"})
            QVERIFY(f->db.execute(QStringLiteral("insert into TheTrigger(ID,CtrlName,Name,SQLText,STime) "
                                                 "values(5,'%1','t','select 1',0)").arg(QLatin1String(name))));
        auto rules = [this] {
            QStringList names;
            CADORecordset rs(&f->db.db());
            if (rs.OpenQuery(QStringLiteral("select CtrlName from TheTrigger where ID=5 order by CtrlName")))
                for (; !rs.IsEOF(); rs.MoveNext()) {
                    QString name;
                    rs.GetFieldString(QStringLiteral("CtrlName"), name);
                    names << name;
                }
            return names;
        };
        CDlgView &view = *f->view;
        QPointer<QWidget> edit = f->named(QStringLiteral("E"));
        QPointer<QWidget> deep = f->named(QStringLiteral("Deep"));

        // No keeps everything.
        Click(view, view.CanvasRect(edit).center());
        view.OnCommand(ID_DELETE_SELECTED);
        QVERIFY(edit);
        f->prompt.answers.enqueue(platform::IDYES);
        view.OnCommand(ID_DELETE_SELECTED);
        QVERIFY(!edit);
        QVERIFY(!view.SelectedControl);
        QVERIFY(!Names(view.ControlList).contains(QStringLiteral("E")));
        // What the group box holds can still be picked.
        Click(view, view.CanvasRect(deep).center());
        QCOMPARE(view.SelectedControl.data(), deep.data());

        f->prompt.answers.enqueue(platform::IDYES);
        view.OnCommand(ID_DELETE_ALL);
        QVERIFY(!deep);
        QCOMPARE(Names(view.ControlList), QStringList{"W"});
        QVERIFY(view.DesignedWindow()->Panel().ControlList.isEmpty());
        QVERIFY(view.SelectionList.isEmpty());
        QCOMPARE(rules(), (QStringList{"Deep", "Kept", "OnPage", "Top"}));
        QCOMPARE(view.Modified, 1);

        // A new grid named like a removed one keeps that name's rules.
        auto *again = view.CreateControlOfKind(CK_GRID, view.DesignedWindow(), QPoint(10, 10));
        QVERIFY(again);
        CDlgFile1 r;
        r.Kind = CK_GRID;
        SaveDesignSlots(again, r);
        r.Str1 = QStringLiteral("Top");
        LoadDesignSlots(r, again);
        QVERIFY(view.OnSaveDesign());
        QCOMPARE(rules(), (QStringList{"Kept", "Top"}));
        QVERIFY(view.RemovedGrids.isEmpty());
    }

    // An edit converted into a label keeps its name and rectangle and nothing else; a group box
    // converted takes its children out of every list. A conversion marks the design changed.
    void converting()
    {
        openRow();
        CDlgView &view = *f->view;
        view.OnCommand(ID_CONVERT_CONTROL);
        QCOMPARE(f->prompt.texts(), QStringList{QStringLiteral("请选择要改变类型的控件")});

        auto choose = [this](const QString &kind) {
            f->prompt.dialogs.enqueue([kind](QObject *dialog) {
                auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("1000"));
                combo->setCurrentIndex(combo->findText(kind));
                dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
                return static_cast<QDialog *>(dialog)->result();
            });
        };
        QPointer<QWidget> a = f->named(QStringLiteral("A"));
        const QRect rect = a->geometry();
        qobject_cast<CEditCh *>(a.data())->m_strDefault = QStringLiteral("default");
        Click(view, centre("A"), Qt::ControlModifier);
        choose(QStringLiteral("Static"));
        view.OnCommand(ID_CONVERT_CONTROL);
        QVERIFY(!a);
        auto *label = qobject_cast<CStaticCh *>(f->named(QStringLiteral("A")));
        QVERIFY(label);
        QCOMPARE(label->geometry(), rect);
        QCOMPARE(label->m_strName, QStringLiteral("A"));
        QCOMPARE(label->m_strCaption, QString());
        QCOMPARE(Named(view.DesignedWindow()->Panel().ControlList, QStringLiteral("A")), label);
        QCOMPARE(view.Modified, 1);
        QVERIFY(view.SelectionList.isEmpty() && !view.SelectedControl);

        QPointer<QWidget> inner = f->named(QStringLiteral("GE"));
        const QRect frame = view.CanvasRect(f->named(QStringLiteral("G")));
        Click(view, QPoint(frame.left() + 1, frame.top() + 60), Qt::ControlModifier);
        choose(QStringLiteral("Button"));
        view.OnCommand(ID_CONVERT_CONTROL);
        QVERIFY(!inner);
        QCOMPARE(GetControlKind(f->named(QStringLiteral("G"))), int(CK_BUTTON));
        QVERIFY(!Names(view.ControlList).contains(QStringLiteral("GE")));
        for (const CtrlEntry &entry : view.ControlList)
            QVERIFY(entry.control);
    }

    // The tab order: the picked edits get 0, 1, 2 in pick order, the others of the container -1.
    void tabOrder()
    {
        openRow();
        CDlgView &view = *f->view;
        view.OnCommand(ID_TAB_ORDER);
        QCOMPARE(f->prompt.texts(), QStringList{QStringLiteral("请按住Ctrl键选择键序")});
        for (const char *name : {"A", "B", "C", "D"})
            changeOrder(f->named(QString::fromLatin1(name)), 5);
        for (const char *name : {"C", "L", "A", "B"})
            Click(view, centre(name), Qt::ControlModifier);
        view.OnCommand(ID_TAB_ORDER);
        QCOMPARE(enterOrder(f->named(QStringLiteral("C"))), 0);
        QCOMPARE(enterOrder(f->named(QStringLiteral("A"))), 1);
        QCOMPARE(enterOrder(f->named(QStringLiteral("B"))), 2);
        QCOMPARE(enterOrder(f->named(QStringLiteral("D"))), -1);
        QCOMPARE(view.Modified, 1);
    }

private:
    static void changeOrder(QWidget *control, int order)
    {
        CDlgFile1 r;
        r.Kind = GetControlKind(control);
        SaveDesignSlots(control, r);
        r.Int5 = order;
        LoadDesignSlots(r, control);
    }
};

QTEST_MAIN(TestDesignSelection)
#include "tst_designselection.moc"
