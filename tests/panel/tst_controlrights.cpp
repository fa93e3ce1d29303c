// The two steps after a panel is built, in both hosts: the logged-in user's rights on single
// controls from the main window's rights tree, and the one request that fills the option lists
// of drop-down and checked lists from their statements.
#include "controls/CCheckListBoxCh.h"
#include "controls/CListBoxCh.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/HostedPanel.h"

#include <QTest>

namespace {

// Records the commands the panel window routes by name.
class RoutedWatch : public QObject {
public:
    QStringList routed; // "code:target"
    // The filter sees messages before the window does, so the list holds the commands in the order
    // they were sent, repeats included.
    bool eventFilter(QObject *, QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        // Only with this message is lParam read as a MessageArgs record; for other messages the
        // cast would read memory of another kind.
        if (m && m->message() == WM_SENDTOWND)
            routed << QStringLiteral("%1:%2").arg(int(m->wParam))
                          .arg(reinterpret_cast<MessageArgs *>(m->lParam)->Target);
        // False lets the message go on to the window, so watching a right does not stop it from
        // taking effect.
        return false;
    }
};

// Every REQ_MULTI_QUERY the service receives: its statement document.
class MultiQueryLog {
public:
    // The present handler has to be saved before it is replaced. It is kept in a static, because
    // the static function that takes its place has no object to ask. So one log may live at a
    // time: a second would save the logging function itself as the original, and forwarding would
    // then call itself without end.
    explicit MultiQueryLog(CDataGateway &gateway)
        : m_service(gateway.DataService())
    {
        original() = m_service.Handler(REQ_MULTI_QUERY);
        // The list is static and outlives the object; without this a case would still see the
        // documents of the case before it.
        documents().clear();
        m_service.SetHandler(REQ_MULTI_QUERY, &logged);
    }
    // Works through a reference to the gateway's service, so the log must be destroyed while that
    // service still exists.
    ~MultiQueryLog() { m_service.SetHandler(REQ_MULTI_QUERY, original()); }
    static QStringList &documents()
    {
        static QStringList list;
        return list;
    }

private:
    static RequestHandler &original()
    {
        static RequestHandler handler = nullptr;
        return handler;
    }
    static void logged(CLocalDataService &service, CSendData &request, CGetData &reply,
                       const SessionContext &session)
    {
        // Noted first and then passed on to the saved handler, so the panel still gets real rows
        // and a case can check the filled lists as well as the request.
        documents().append(request.Sql);
        original()(service, request, reply, session);
    }
    CLocalDataService &m_service;
};

// Builds one node of the rights tree: the id says which window it belongs to, and the rights
// themselves are a document kept as text, which may be empty.
UserFunctionNode rightsNode(int id, const QString &ctrlSet)
{
    UserFunctionNode node;
    node.ID = id;
    node.NodeType = 2;
    node.CtrlSet = ctrlSet;
    return node;
}

// Reads the entries of either list kind in their order. A null pointer or a control of another
// kind gives an empty list, since qobject_cast then yields null.
QStringList options(QWidget *control)
{
    if (auto *checked = qobject_cast<CCheckListBoxCh *>(control))
        return checked->Options();
    QStringList out;
    if (auto *list = qobject_cast<CListBoxCh *>(control))
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
    return out;
}

} // namespace

// The cases put a rights tree into the main window, build a design through HostedPanel, and then
// compare the messages seen on the way with the state the controls ended in.
class TestControlRights : public QObject, public PanelCase {
    Q_OBJECT

    std::unique_ptr<MultiQueryLog> log;

private slots:
    void init()
    {
        QVERIFY(startCase());
        // The log hooks into the service behind the database's gateway, so it can only be made
        // once startCase has succeeded.
        log = std::make_unique<MultiQueryLog>(db->gateway());
    }
    void cleanup()
    {
        // The log goes first, because its destructor still has to put the handler back into the
        // service.
        log.reset();
        finishCase();
    }

    // Each row gives the rights of the middle node of a three-node tree and the commands expected
    // from them. The codes can be read off the rows: ReadOnly gives 46, Hide 11, Disabled 13,
    // NoDelete 48 and NoAdd 47. With nodeId 8 the middle node belongs to another window, so the
    // last node, for window 7, applies and disables E1.
    void rights_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<int>("nodeId");
        QTest::addColumn<QString>("ctrlSet");
        QTest::addColumn<QStringList>("routed");
        QTest::addColumn<bool>("editHidden");
        QTest::addColumn<bool>("radioEnabled");
        // Every row runs once per host, as both must read the rights alike.
        for (int host : {int(HostedPanel::Sheet), int(HostedPanel::Popup)}) {
            const QString h = host == HostedPanel::Sheet ? QStringLiteral(", tab") : QStringLiteral(", pop-up");
            QTest::newRow(qPrintable("read-only and hidden" + h))
                << host << 7 << R"(<Data><CTRL Name="E1" ReadOnly="1" Hide="1">E1>0</CTRL></Data>)"
                << QStringList{"46:E1", "11:E1"} << true << true;
            // Disabled="2" counts as set, while Hide="0" and NoAdd="x" send nothing. R1 gets 48
            // before 13 although Disabled is written first, so the order of the commands does not
            // follow the order of the attributes.
            QTest::newRow(qPrintable("every flag in order, inside a frame" + h))
                << host << 7
                << R"(<Data><CTRL Name="R1" Disabled="2" Hide="0" NoDelete="1" NoAdd="x"/><CTRL Name="E1" NoAdd="1"/></Data>)"
                << QStringList{"48:R1", "13:R1", "47:E1"} << false << false;
            // The command is sent even though no control has the name; it reaches nobody, and E1
            // and R1 stay as designed.
            QTest::newRow(qPrintable("unknown name" + h))
                << host << 7 << R"(<Data><CTRL Name="Nobody" Hide="1"/></Data>)"
                << QStringList{"11:Nobody"} << false << true;
            // The closing Data tag is missing. The CTRL element before it is complete, yet none of
            // its rights may be applied.
            QTest::newRow(qPrintable("does not parse" + h))
                << host << 7 << R"(<Data><CTRL Name="E1" Hide="1"/>)" << QStringList{} << false << true;
            // Here the first node of the window is the last one of the tree.
            QTest::newRow(qPrintable("another window's rights" + h))
                << host << 8 << R"(<Data><CTRL Name="E1" Hide="1"/></Data>)"
                << QStringList{"13:E1"} << false << true;
            QTest::newRow(qPrintable("empty" + h)) << host << 7 << "" << QStringList{} << false << true;
        }
    }
    void rights()
    {
        QFETCH(int, host);
        QFETCH(int, nodeId);
        QFETCH(QString, ctrlSet);
        QFETCH(QStringList, routed);
        QFETCH(bool, editHidden);
        QFETCH(bool, radioEnabled);
        // The first node of the window's id counts.
        mainWindow->rights = {rightsNode(5, QString()), rightsNode(nodeId, ctrlSet),
                              rightsNode(7, R"(<Data><CTRL Name="E1" Disabled="1"/></Data>)")};
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        root->Children.push_back(design::Control(3, QStringLiteral("E1"), QRect(10, 10, 80, 20)));
        // R1 sits inside a frame, so a right has to reach controls below the top level too.
        auto frame = design::GroupBox(QStringLiteral("G"), 1, QRect(10, 40, 200, 80));
        frame->Children.push_back(design::Radio(QStringLiteral("R1"), QStringLiteral("是")));
        root->Children.push_back(std::move(frame));
        // Declared before the panel and so destroyed after it; the panel takes the filter in its
        // constructor, because the rights are sent while it is being built.
        RoutedWatch watch;
        HostedPanel panel(*db, HostedPanel::Host(host), *root, 7, &watch);
        QVERIFY(panel.isValid());
        QStringList rightsSent = watch.routed;
        // Commands with code 31 are not part of the expected rights. The colon in the prefix keeps
        // a longer code such as 310 from being dropped with them.
        rightsSent.removeIf([](const QString &r) { return r.startsWith(QLatin1String("31:")); });
        QCOMPARE(rightsSent, routed);
        // isHidden is true only after an explicit hide, not merely because the parent is not shown
        // yet, so it tells a right from an unshown window.
        QCOMPARE(panel.control(QStringLiteral("E1"))->isHidden(), editHidden);
        QCOMPARE(panel.control(QStringLiteral("R1"))->isEnabled(), radioEnabled);
        // A designed show or enable message does not lift what a right imposed.
        for (const auto &[code, name] : {std::pair{MT_SHOW, "E1"}, std::pair{MT_ENABLE, "R1"}}) {
            // A fresh record for each message; it may live on the stack because SendMessage
            // returns only after the message was handled.
            MessageArgs args;
            args.Target = QString::fromLatin1(name);
            SendMessage(panel.window(), WM_SENDTOWND, WPARAM(code), LPARAM(&args));
        }
        QCOMPARE(panel.control(QStringLiteral("E1"))->isHidden(), editHidden);
        QCOMPARE(panel.control(QStringLiteral("R1"))->isEnabled(), radioEnabled);
        // The pop-up takes the window's own rights to itself.
        QCOMPARE(panel.panel().ForcedReadOnly, 0);
    }

    // A CTRL entry that bears the window's own name, here W, sets the panel's Forced fields
    // instead of a control. NoAdd is not in the document, so ForcedNoAdd stays 0.
    void windowRightsInThePopup()
    {
        mainWindow->rights = {rightsNode(7, R"(<Data><CTRL Name="W" ReadOnly="1" NoDelete="1"/></Data>)")};
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        root->Children.push_back(design::Control(3, QStringLiteral("E1"), QRect(10, 10, 80, 20)));
        HostedPanel popup(*db, HostedPanel::Popup, *root);
        QCOMPARE(popup.panel().ForcedReadOnly, 1);
        QCOMPARE(popup.panel().ForcedNoDelete, 1);
        QCOMPARE(popup.panel().ForcedNoAdd, 0);
        // Gets only the id 7 and no design. The same rights tree is in force, but in a tab the
        // window's own flags must not land in the panel.
        HostedPanel sheet(HostedPanel::Sheet, 7);
        QCOMPARE(sheet.panel().ForcedReadOnly, 0);
    }

    void initialLists()
    {
        QVERIFY(db->execute(QStringLiteral("create table Opt(ID int, Name varchar(20))")));
        // The rows are chosen for the duplicate rule: 'AB' is the beginning of an entry already in
        // the list, 'abc' differs from it only in case, and 'X' is new.
        QVERIFY(db->execute(QStringLiteral(
            "insert into Opt values(1,'ABC'),(2,'AB'),(3,''),(4,'abc'),(5,'X')")));
        const QString all = QStringLiteral("select Name from Opt order by ID");
        auto root = design::Window(QStringLiteral("W"), 600, 400);
        root->Children.push_back(design::DropDown(QStringLiteral("L1"), all, 1, "@1"));
        auto frame = design::GroupBox(QStringLiteral("G"), 0, QRect(10, 40, 300, 200));
        frame->Children.push_back(design::CheckList(QStringLiteral("C1"), all));
        root->Children.push_back(std::move(frame));
        root->Children.push_back(design::DropDown(QStringLiteral("L1"), all, 0, QString(),
                                                  QRect(320, 10, 100, 20)));
        // Has a parameter, so it must stay out of the common request, even though the control
        // named id further down could answer it.
        root->Children.push_back(design::DropDown(QStringLiteral("P"),
                                                  "select Name from Opt where ID=?id", 0,
                                                  QString(), QRect(320, 40, 100, 20)));
        // With SELECT in capitals the statement is not put into the request, and the list stays
        // empty.
        root->Children.push_back(design::DropDown(QStringLiteral("U"), "SELECT Name FROM Opt", 0,
                                                  QString(), QRect(320, 70, 100, 20)));
        // Not a statement: the text itself holds the entries, split at the semicolon, and needs no
        // request.
        root->Children.push_back(design::CheckList(QStringLiteral("F"), "a;b", QRect(320, 100, 100, 80)));
        root->Children.push_back(design::Control(3, QStringLiteral("id"), QRect(320, 190, 80, 20)));
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        QVERIFY(panel.isValid());
        // One document for all lists, in design order, with the list inside the frame at its place
        // between the two L1. The shared name is not merged, so L1 is asked for twice.
        QCOMPARE(MultiQueryLog::documents(),
                 QStringList{QStringLiteral("<Contents><ITEM NAME=\"L1\">%1</ITEM>"
                                            "<ITEM NAME=\"C1\">%1</ITEM><ITEM NAME=\"L1\">%1</ITEM>"
                                            "</Contents>").arg(all)});
        PanelEngine &p = panel.panel();
        // Of two namesakes only the first gets the rows (twice); 'AB' and 'abc' are not added
        // beside 'ABC', an empty row never.
        QCOMPARE(options(p.AllControls[0].control), (QStringList{"ABC", "X"}));
        // Counting from 0, entry 1 of ABC and X is X, which fits the "@1" given to the first L1.
        QCOMPARE(panel.value(QStringLiteral("L1")), QStringLiteral("X"));
        QCOMPARE(options(panel.control(QStringLiteral("C1"))), (QStringList{"ABC", "X"}));
        // Read by position, because a lookup by name cannot tell the two L1 apart.
        QVERIFY(options(p.AllControls[3].control).isEmpty());
        QVERIFY(options(panel.control(QStringLiteral("P"))).isEmpty());
        QVERIFY(options(panel.control(QStringLiteral("U"))).isEmpty());
        QCOMPARE(options(panel.control(QStringLiteral("F"))), (QStringList{"a", "b"}));
        // None of the lists left empty may cause a message box.
        QVERIFY(prompt->boxes.isEmpty());
    }

    void oneRequestWithoutLists_data()
    {
        QTest::addColumn<int>("host");
        QTest::newRow("tab") << int(HostedPanel::Sheet);
        QTest::newRow("pop-up") << int(HostedPanel::Popup);
    }
    // A design without lists still sends its request, with an empty document; the exact comparison
    // also fails if a host sends it twice.
    void oneRequestWithoutLists()
    {
        QFETCH(int, host);
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        root->Children.push_back(design::Control(3, QStringLiteral("E1"), QRect(10, 10, 80, 20)));
        HostedPanel panel(*db, HostedPanel::Host(host), *root);
        QVERIFY(panel.isValid());
        QCOMPARE(MultiQueryLog::documents(), QStringList{QStringLiteral("<Contents/>")});
    }
};

// The class with Q_OBJECT is declared in this source file, so the generated moc file has to be
// included after it, or the program does not link.
QTEST_MAIN(TestControlRights)
#include "tst_controlrights.moc"
