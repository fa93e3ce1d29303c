#pragma once
// What a user types reaches a statement or an opened window exactly as typed, on the client's
// roads, shared by the stand-alone and the network suite. Seeded: the tables BLog and Orders and
// the window "参数" (node 2, a tab) with the edit Edit0, the grid Grid0 over the orders and four
// buttons: "Run" runs a statement with Edit0's value, "Open" opens "订单明细" (node 3) with the
// focus row's memo and Edit0's value as its parameters, "Copy" and "Lost" log columns of the
// grid's focus row (Lost names one the grid does not have).
#include "controls/CEditCh.h"
#include "controls/CWBButton.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/KeyValueItems.h"
#include "data/ObjectArchive.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/MessageType.h"
#include "grid/CGridCtrl.h"
#include "panel/CMyLog.h"
#include "panel/CSheetFormView.h"
#include "tests/app/ClientRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QTest>

namespace paramroad {

constexpr int kParamWindow = 2;
constexpr int kDetailWindow = 3;

inline std::unique_ptr<CDlgFile1> Edit(const QString &name, const QRect &rect)
{
    auto r = design::Control(3, name, rect);
    r->Ext2 = 1;
    return r;
}

// A button with a statement (Str3) and a message list of one command to the window.
inline std::unique_ptr<CDlgFile1> Button(const QString &name, const QRect &rect, const QString &sql,
                                         int code = -1, const QString &parameter = QString())
{
    auto r = design::Control(12, name, rect);
    r->Str2 = name;
    r->Str3 = sql;
    r->Int8 = -1;
    if (code >= 0)
        r->Str8 = design::BehaviourList(
            {{{{"ACCEPT", "Params"}, {"SENDCON", "0"}, {"MESSAGETYPE", QString::number(code)}}, parameter}});
    return r;
}

inline std::unique_ptr<CDlgFile1> ParamWindow(const QString &extraLabel = QString())
{
    auto root = design::Window(QStringLiteral("Params"), 700, 400, 2);
    root->Children.push_back(Edit(QStringLiteral("Edit0"), QRect(10, 10, 200, 22)));
    root->Children.push_back(Button(QStringLiteral("Run"), QRect(220, 8, 80, 26),
                                    QStringLiteral("insert into BLog(V,W) values(?Edit0,'?Edit0')")));
    root->Children.push_back(Button(QStringLiteral("Open"), QRect(310, 8, 80, 26), QString(), MT_OPEN_WINDOW,
                                    QStringLiteral("3@Memo=?Grid0:MEMO;Cust=?Edit0")));
    // The grid's columns and the grid itself named in another case than they are written.
    root->Children.push_back(Button(QStringLiteral("Copy"), QRect(400, 8, 80, 26),
                                    QStringLiteral("insert into BLog(V,W) values(?Grid0:Memo, ?grid0:Id)")));
    root->Children.push_back(Button(QStringLiteral("Lost"), QRect(490, 8, 80, 26),
                                    QStringLiteral("insert into BLog(V,W) values(?Grid0:NoSuch, ?Grid0:ID)")));
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 44, 600, 300));
    grid->Str2 = QStringLiteral("select * from Orders order by ID");
    grid->Str3 = QStringLiteral("Orders");
    grid->Str4 = QStringLiteral("ID");
    grid->Int5 = 20;
    root->Children.push_back(std::move(grid));
    if (!extraLabel.isEmpty())
        root->Children.push_back(design::Label(QStringLiteral("Saved"), QRect(500, 10, 150, 22), extraLabel));
    return root;
}

// "订单明细": the order whose memo the opener names; the opener's customer is a parameter too.
inline std::unique_ptr<CDlgFile1> DetailWindow()
{
    auto root = design::Window(QStringLiteral("Detail"), 400, 200, 2);
    root->Str3 = QStringLiteral("select * from Orders where Memo=?Memo and ?Cust=?Cust");
    root->Str4 = QStringLiteral("Orders");
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(Edit(QStringLiteral("OrderNo"), QRect(10, 10, 150, 22)));
    return root;
}

inline clientroad::Seed ParamSeed()
{
    clientroad::Seed seed;
    seed.statements = {
        QStringLiteral("create table BLog(V varchar(200), W varchar(200))"),
        QStringLiteral("create table Orders(ID int primary key, OrderNo varchar(20), Memo varchar(100))"),
        QStringLiteral("insert into Orders(ID,OrderNo,Memo) values(4,'A-004','x;y')"),
        QStringLiteral("insert into Orders(ID,OrderNo,Memo) values(5,'A-005','x')"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'销售',0,0)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'参数',2,0)"),
        QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'订单明细',2,1)"),
    };
    seed.granted = {1, kParamWindow, kDetailWindow};
    seed.designs = {{kParamWindow, std::shared_ptr<CDlgFile1>(ParamWindow())},
                    {kDetailWindow, std::shared_ptr<CDlgFile1>(DetailWindow())}};
    return seed;
}

// The rows of a query on the road's database as "a|b" texts.
inline QStringList Rows(const QString &connection, const QString &sql)
{
    CDbConnection db;
    QStringList out;
    if (!db.Open(connection))
        return {QStringLiteral("<no connection>")};
    CADORecordset rs(&db);
    if (!rs.OpenQuery(sql))
        return {QStringLiteral("<query failed>")};
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            cells << rs.GetFieldTextAt(i, 0, 1);
        out << cells.join(u'|');
    }
    return out;
}

// The running client's sheet and a control of its panel by name.
class Road {
public:
    Road(CMainFrame *frame, ScriptedPrompt &prompt, QString connection)
        : m_frame(frame), m_prompt(prompt), m_connection(std::move(connection))
    {
    }

    CSheetFormView *Sheet() const
    {
        return qobject_cast<CSheetFormView *>(m_frame->TabbedClient()->SheetView());
    }
    template <class Control = QWidget>
    Control *Find(const QString &name) const
    {
        return Sheet() ? clientroad::PanelControl<Control>(Sheet()->Panel(), name) : nullptr;
    }

    // "参数" from the user's menu, as a tab, with its grid loaded.
    bool OpenParamWindow()
    {
        m_frame->OnCommand(kParamWindow);
        if (!QTest::qWaitFor([this] { return Sheet() && Sheet()->Panel().ModelId == kParamWindow
                                                 && Find<CGridCtrl>(QStringLiteral("Grid0")); },
                             30000))
            return false;
        auto *grid = Find<CGridCtrl>(QStringLiteral("Grid0"));
        return QTest::qWaitFor([grid] { return grid->GetRowCount() == 3; }, 30000);
    }

    // Types the value into Edit0 and presses "Run": what BLog then holds.
    QStringList RunStatement(const QString &value)
    {
        CDbConnection db;
        if (!db.Open(m_connection) || !db.Execute(QStringLiteral("delete from BLog")))
            return {QStringLiteral("<BLog not emptied>")};
        Find<CEditCh>(QStringLiteral("Edit0"))->setText(value);
        QTest::mouseClick(Find<CWBButton>(QStringLiteral("Run")), Qt::LeftButton);
        return Rows(m_connection, QStringLiteral("select V, W from BLog"));
    }

    // Puts the grid's focus on the row and presses the button: what BLog then holds.
    QStringList PressOnRow(const QString &button, int row)
    {
        CDbConnection db;
        if (!db.Open(m_connection) || !db.Execute(QStringLiteral("delete from BLog")))
            return {QStringLiteral("<BLog not emptied>")};
        Find<CGridCtrl>(QStringLiteral("Grid0"))->SetFocusCell(row, 1);
        QTest::mouseClick(Find<CWBButton>(button), Qt::LeftButton);
        return Rows(m_connection, QStringLiteral("select V, W from BLog"));
    }

    // "Copy" on the first and the second order, then "Lost" on the first: empty when each "Copy"
    // logged its row's memo and key and "Lost" logged nothing and said why, else what went wrong.
    QString GridColumnsInAnyCase()
    {
        m_prompt.boxes.clear();
        const QStringList first = PressOnRow(QStringLiteral("Copy"), 1);
        const QStringList second = PressOnRow(QStringLiteral("Copy"), 2);
        if (first != QStringList{QStringLiteral("x;y|4")} || second != QStringList{QStringLiteral("x|5")}
            || !m_prompt.boxes.isEmpty())
            return QStringLiteral("Copy logged %1 and %2 (%3)")
                .arg(first.join(u','), second.join(u','), m_prompt.texts().join(u'|'));
        const QStringList lost = PressOnRow(QStringLiteral("Lost"), 1);
        const QStringList said = m_prompt.texts();
        m_prompt.boxes.clear();
        if (!lost.isEmpty() || said != QStringList{QStringLiteral("参数替换不全,命令执行退出")})
            return QStringLiteral("Lost logged %1 and said %2").arg(lost.join(u','), said.join(u'|'));
        return QString();
    }

    // Types the value into Edit0, puts the focus on the order A-004 and presses "Open": the
    // order number the pop-up shows and the customer it got, joined by "|"; empty when none
    // opened.
    QString OpenDetail(const QString &value)
    {
        Find<CEditCh>(QStringLiteral("Edit0"))->setText(value);
        Find<CGridCtrl>(QStringLiteral("Grid0"))->SetFocusCell(1, 1);
        QString shown;
        m_prompt.dialogs.enqueue([&shown](QObject *dialog) {
            auto *window = qobject_cast<CMyLog *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            auto *order = clientroad::PanelControl<CEditCh>(window->Panel(), QStringLiteral("OrderNo"));
            if (!order)
                return int(QDialog::Rejected);
            QTest::qWaitFor([order] { return !order->text().isEmpty(); }, 10000);
            shown = order->text() + u'|'
                + KeyValueText(ReadKeyValueItems(window->Panel().ParamValues, false), QStringLiteral("Cust"));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(Find<CWBButton>(QStringLiteral("Open")), Qt::LeftButton);
        m_prompt.dialogs.clear();
        return shown;
    }

    // Saves a new design of "参数" as the window designer does, then opens its tab again from the
    // menu: empty when the tab shows the saved design, else what went wrong.
    QString ReopenAfterSavingTheDesign()
    {
        if (Find(QStringLiteral("Saved")))
            return QStringLiteral("the new label is there before the save");
        CSendData save;
        save.Command = REQ_EDIT_MODEL_NODE;
        save.Param = 2;
        save.KeyValue = QString::number(kParamWindow);
        save.Contents = KeyValueDocument(
            {{QStringLiteral("ShowObject"), ObjectToBase64(*ParamWindow(QStringLiteral("新设计")))}});
        CGetData reply;
        if (SendRequest(reply, save) != 1 || reply.Status != 1)
            return QStringLiteral("the design was not saved: ") + reply.Message;
        m_frame->OnCommand(kParamWindow);
        if (!QTest::qWaitFor([this] { return Find(QStringLiteral("Saved")) != nullptr; }, 30000))
            return QStringLiteral("the tab still shows the old design");
        return QString();
    }

private:
    CMainFrame *m_frame;
    ScriptedPrompt &m_prompt;
    QString m_connection;
};

} // namespace paramroad
