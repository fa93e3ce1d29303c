#pragma once
// What the grid property suites share: a system database with the fixture table T (ID, CODE,
// NAME, QTY) and two data-collection windows below the designed window 100, and a canvas loaded
// with a window that holds labels, an edit box and the grids G (master) and D (detail).
#include "designer/CDlgView.h"
#include "designer/CGridPropertySet.h"
#include "designer/records/DesignRecord.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"
#include "tests/designer/CanvasFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

namespace gridsheet {

constexpr int kWindowId = 100;

struct Fixture : canvas::Fixture {
    // Loads the design; G and D are configured as a designer left them.
    bool open()
    {
        if (!db.isValid()
            || !db.execute(QStringLiteral("create table T(ID int, CODE varchar(20), NAME varchar(40), QTY int)"))
            || !db.execute(QStringLiteral("insert into T values(1,'A1','甲',5)")))
            return false;
        for (const auto &[id, name] : {std::pair{101, "编辑窗"}, std::pair{102, "新增窗"}})
            if (!db.execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                           "values(%1,%2,'%3',3,1)")
                                .arg(id)
                                .arg(kWindowId)
                                .arg(QString::fromUtf8(name))))
                return false;
        auto root = design::Window(QStringLiteral("Dlg0"), 800, 600, 2);
        root->Str3 = QStringLiteral("select * from T");
        root->Children.push_back(design::Label(QStringLiteral("L1"), QRect(10, 10, 80, 20)));
        root->Children.push_back(canvas::At(design::Control(3, QStringLiteral("E1"), {}), QRect(100, 10, 80, 22)));
        auto grid = design::Grid(QStringLiteral("G"), 0, QRect(10, 40, 300, 150));
        grid->Str2 = QStringLiteral("select * from T");
        grid->Str3 = QStringLiteral("T");
        grid->Str4 = QStringLiteral("ID;;CODE");
        grid->Str5 = QStringLiteral("CODE");
        grid->Str6 = QStringLiteral("A[0000]");
        grid->Str10 = QStringLiteral("编辑窗-101");
        grid->Str20 = QStringLiteral("您真的要删除当前记录吗?");
        grid->Str27 = QStringLiteral("<ITEM><ITEM WIDTH=\"60\" PRECISION=\"2\" DATEFORMAT=\"\">QTY</ITEM></ITEM>");
        grid->Int5 = 100;
        grid->Ext4 = 1;
        root->Children.push_back(std::move(grid));
        auto detail = design::Grid(QStringLiteral("D"), 0, QRect(10, 200, 300, 150));
        detail->Str2 = QStringLiteral("select * from T where ID=?PID");
        detail->Str9 = QStringLiteral("ID=ID");
        detail->Str15 = QStringLiteral("G");
        detail->Int5 = 100;
        detail->Int8 = 1;
        detail->Ext4 = 1;
        root->Children.push_back(std::move(detail));
        return canvas::Fixture::open(kWindowId, *root);
    }

    CGridCtrl *grid(const QString &name = QStringLiteral("G")) const
    {
        return qobject_cast<CGridCtrl *>(named(name));
    }

    // The sheet of a grid, opened (not shown) as the property command opens it.
    std::unique_ptr<CGridPropertySet> sheet(CGridCtrl *g)
    {
        auto s = std::make_unique<CGridPropertySet>();
        s->View = view.get();
        s->Window = view->DesignedWindow();
        s->Grid = g;
        s->OnInitDialog();
        return s;
    }

    // The grid's design record as the next save writes it.
    static std::unique_ptr<CDlgFile1> record(const CGridCtrl *g)
    {
        auto r = std::make_unique<CDlgFile1>();
        r->Kind = 8;
        SaveDesignSlots(g, *r);
        return r;
    }
};

template <class W>
W *child(const QWidget *parent, const char *name)
{
    return parent->findChild<W *>(QLatin1String(name));
}

inline QComboBox *combo(const QWidget *page, const char *id) { return child<QComboBox>(page, id); }

} // namespace gridsheet
