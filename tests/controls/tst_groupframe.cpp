// Check boxes, radio buttons and group frames in real panels: values and clicks, the frame's
// choice modes, its children built inside it, commands routed through it by name and passed up
// to the panel, and the frame's own commands.
#include "controls/CCheckButton.h"
#include "controls/CGroupBox.h"
#include "controls/CRadioBtn.h"
#include "controls/CRichEditCh.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/HostedPanel.h"

#include <QTest>

namespace {

QStringList names(const QList<CtrlEntry> &list)
{
    QStringList out;
    for (const CtrlEntry &entry : list)
        out << entry.name;
    return out;
}

// A click on the check mark of a box or radio button.
void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, button->height() / 2));
}

// A message list that appends "x" to the multi-line text named Log each time it runs.
QString logList()
{
    return design::BehaviourList(
        {{{{"ACCEPT", "Log"}, {"SENDCON", "0"}, {"MESSAGETYPE", "14"}, {"MESSAGEPAR", "x"}}, ""}});
}

// Records the MT_REFRESH_FOCUS_ROW commands that reach the panel window.
class FocusRowWatch : public QObject {
public:
    QStringList targets;
    bool eventFilter(QObject *, QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (m && m->message() == WM_DATACHANGE && int(m->wParam) == MT_REFRESH_FOCUS_ROW)
            targets << reinterpret_cast<MessageArgs *>(m->lParam)->Target;
        return false;
    }
};

// A window with Log, a single-choice frame Sex (radios 男 and 女, a multiple-choice frame Hobby
// with boxes P, Q, R inside it), a check box Married and a top-level edit Edit3.
std::unique_ptr<CDlgFile1> choiceWindow()
{
    auto root = design::Window(QStringLiteral("W"), 600, 400);
    root->Children.push_back(design::RichEdit(QStringLiteral("Log"), -1, QRect(400, 10, 150, 60)));
    auto sex = design::GroupBox(QStringLiteral("Sex"), 1, QRect(10, 10, 300, 200));
    sex->Children.push_back(design::Radio(QStringLiteral("Male"), QStringLiteral("男"), QRect(10, 20, 60, 20)));
    sex->Children.push_back(design::Radio(QStringLiteral("Female"), QStringLiteral("女"), QRect(80, 20, 60, 20)));
    auto hobby = design::GroupBox(QStringLiteral("Hobby"), 2, QRect(10, 50, 250, 100));
    for (const char *value : {"P", "Q", "R"}) {
        auto box = design::CheckBox(QStringLiteral("Box%1").arg(QLatin1String(value)), value, "",
                                    QRect(10 + 60 * (value[0] - 'P'), 30, 50, 20));
        box->Str5 = logList();
        hobby->Children.push_back(std::move(box));
    }
    sex->Children.push_back(std::move(hobby));
    root->Children.push_back(std::move(sex));
    auto married = design::CheckBox(QStringLiteral("Married"), "是", "否", QRect(10, 220, 80, 20));
    married->Str5 = logList();
    root->Children.push_back(std::move(married));
    root->Children.push_back(design::Control(3, QStringLiteral("Edit3"), QRect(10, 250, 80, 20)));
    return root;
}

} // namespace

class TestGroupFrame : public QObject, public PanelCase {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(startCase());
    }
    void cleanup()
    {
        finishCase();
    }

    void childrenBuiltInside_data()
    {
        QTest::addColumn<int>("host");
        QTest::newRow("tab") << int(HostedPanel::Sheet);
        QTest::newRow("pop-up") << int(HostedPanel::Popup);
    }
    void childrenBuiltInside()
    {
        QFETCH(int, host);
        auto root = choiceWindow();
        // A button with a hot key inside a frame: the hot key is the panel's.
        auto button = design::Control(12, QStringLiteral("Ok"), QRect(150, 20, 60, 20));
        button->Int8 = 0x41;
        root->Children[1]->Children.push_back(std::move(button));
        HostedPanel panel(*db, HostedPanel::Host(host), *root);
        PanelEngine &p = panel.panel();
        // Children come before their frame: the frame is listed once it is built.
        QCOMPARE(names(p.AllControls), (QStringList{"Log", "Male", "Female", "BoxP", "BoxQ", "BoxR",
                                                    "Hobby", "Ok", "Sex", "Married", "Edit3"}));
        QCOMPARE(names(p.ControlList), (QStringList{"Log", "Sex", "Married", "Edit3"}));
        auto *sex = panel.control<CGroupBox>(QStringLiteral("Sex"));
        auto *hobby = panel.control<CGroupBox>(QStringLiteral("Hobby"));
        QVERIFY(sex && hobby);
        QCOMPARE(names(sex->ChildList()), (QStringList{"Male", "Female", "Hobby", "Ok"}));
        QCOMPARE(names(hobby->ChildList()), (QStringList{"BoxP", "BoxQ", "BoxR"}));
        QCOMPARE(panel.control(QStringLiteral("BoxQ"))->parentWidget(), hobby);
        QCOMPARE(hobby->parentWidget(), sex);
        QCOMPARE(p.HotKeyList.size(), 1);
        QCOMPARE(p.HotKeyList.first().button.data(), panel.control(QStringLiteral("Ok")));
        if (host == HostedPanel::Sheet) {
            // The tab page's factors apply inside the frames, without its offsets.
            auto *view = qobject_cast<QAbstractScrollArea *>(panel.window());
            const float fx = float(view->maximumViewportSize().width()) / 600.0f;
            QCOMPARE(panel.control(QStringLiteral("BoxR"))->x(), int(130 * fx));
            QCOMPARE(hobby->x(), int(10 * fx));
        } else {
            QCOMPARE(panel.control(QStringLiteral("BoxR"))->geometry(), QRect(130, 30, 50, 20));
        }

        // The frame owns its children: closing the panel deletes them with it.
        QPointer<QWidget> child = panel.control(QStringLiteral("BoxQ"));
        p.DestroyControls();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!child);
    }

    void checkBox()
    {
        HostedPanel panel(*db, HostedPanel::Popup, *choiceWindow());
        const QString married = QStringLiteral("Married");
        QCOMPARE(panel.value(married), QStringLiteral("否"));
        panel.setValue(married, QStringLiteral("是"));
        QCOMPARE(panel.value(married), QStringLiteral("是"));
        QCOMPARE(panel.value(QStringLiteral("Log")), QStringLiteral("x"));
        panel.setValue(married, QStringLiteral("是"));
        QCOMPARE(panel.value(QStringLiteral("Log")), QStringLiteral("x"));
        // Empty: the default state, without the message list.
        panel.setValue(married, QString());
        QCOMPARE(panel.value(married), QStringLiteral("否"));
        QCOMPARE(panel.value(QStringLiteral("Log")), QStringLiteral("x"));
        // A click toggles the box and runs the list.
        auto *box = panel.control<CCheckButton>(married);
        click(box);
        QCOMPARE(panel.value(married), QStringLiteral("是"));
        QCOMPARE(panel.value(QStringLiteral("Log")), QStringLiteral("xx"));
        panel.send(MT_UNCHECK, married);
        QCOMPARE(panel.value(married), QStringLiteral("否"));
        panel.send(MT_CHECK_IF_MATCH, married, QStringLiteral("否"));
        QCOMPARE(panel.value(married), QStringLiteral("否"));
        panel.send(MT_CHECK_IF_MATCH, married, QStringLiteral("是"));
        QCOMPARE(panel.value(married), QStringLiteral("是"));
        QCOMPARE(panel.value(QStringLiteral("Log")), QStringLiteral("xx"));
    }

    void singleChoice()
    {
        HostedPanel panel(*db, HostedPanel::Sheet, *choiceWindow());
        auto *male = panel.control<CRadioBtn>(QStringLiteral("Male"));
        auto *female = panel.control<CRadioBtn>(QStringLiteral("Female"));
        auto *sex = panel.control<CGroupBox>(QStringLiteral("Sex"));
        QCOMPARE(panel.value(QStringLiteral("Sex")), QString());
        panel.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
        QVERIFY(female->isChecked());
        QVERIFY(!male->isChecked());
        QCOMPARE(panel.value(QStringLiteral("Sex")), QStringLiteral("女"));
        panel.setValue(QStringLiteral("Sex"), QStringLiteral("男"));
        QVERIFY(male->isChecked() && !female->isChecked());
        // A click on a radio button checks it, clears its neighbour and updates the frame.
        click(female);
        QVERIFY(female->isChecked() && !male->isChecked());
        QCOMPARE(sex->CurrentValue(), QStringLiteral("女"));
        QCOMPARE(panel.value(QStringLiteral("Sex")), QStringLiteral("女"));
        // Nothing matches: every radio button is unchecked, and the value is kept aside, given back
        // until the user chooses.
        panel.setValue(QStringLiteral("Sex"), QStringLiteral("?"));
        QVERIFY(!female->isChecked() && !male->isChecked());
        QCOMPARE(panel.value(QStringLiteral("Sex")), QStringLiteral("?"));
        click(male);
        QCOMPARE(panel.value(QStringLiteral("Sex")), QStringLiteral("男"));
    }

    void multipleChoice()
    {
        HostedPanel panel(*db, HostedPanel::Popup, *choiceWindow());
        auto *hobby = panel.control<CGroupBox>(QStringLiteral("Hobby"));
        panel.setValue(QStringLiteral("Hobby"), QStringLiteral("P;R"));
        QCOMPARE(panel.value(QStringLiteral("Hobby")), QStringLiteral("P;R"));
        // Exactly the value given is ticked: the boxes of the value before are unticked.
        panel.setValue(QStringLiteral("Hobby"), QStringLiteral("Q"));
        QCOMPARE(panel.value(QStringLiteral("Hobby")), QStringLiteral("Q"));
        panel.setValue(QStringLiteral("Hobby"), QStringLiteral("P;Q;R"));
        QCOMPARE(panel.value(QStringLiteral("Hobby")), QStringLiteral("P;Q;R"));
        // Setting the frame runs no message list of its boxes.
        QCOMPARE(panel.value(QStringLiteral("Log")), QString());
        // A click tells the frame (MT_GROUP_GET) and runs the box's own list.
        auto *q = panel.control<CCheckButton>(QStringLiteral("BoxQ"));
        click(q);
        QCOMPARE(hobby->CurrentValue(), QStringLiteral("P;R"));
        QCOMPARE(panel.value(QStringLiteral("Hobby")), QStringLiteral("P;R"));
        click(q);
        QCOMPARE(hobby->CurrentValue(), QStringLiteral("P;R;Q"));
        QCOMPARE(panel.value(QStringLiteral("Log")), QStringLiteral("xx"));
        // The answer is always rebuilt from the boxes.
        QCOMPARE(panel.value(QStringLiteral("Hobby")), QStringLiteral("P;Q;R"));
    }

    void uncheckChildren()
    {
        HostedPanel panel(*db, HostedPanel::Popup, *choiceWindow());
        panel.setValue(QStringLiteral("Hobby"), QStringLiteral("P;Q;R"));
        QCOMPARE(panel.send(MT_UNCHECK_CHILDREN, QStringLiteral("Hobby"), QStringLiteral("BoxQ")), 1);
        QCOMPARE(panel.value(QStringLiteral("Hobby")), QStringLiteral("Q"));
        QVERIFY(prompt->boxes.isEmpty());
        // A frame holding anything but check boxes and radio buttons refuses.
        panel.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
        panel.send(MT_UNCHECK_CHILDREN, QStringLiteral("Sex"), QStringLiteral("Male"));
        QCOMPARE(prompt->texts(),
                 QStringList{QStringLiteral("在单选情况下,GroupBox下只允许存在RadioButton或CheckButton两种控件")});
        QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));
        QCOMPARE(panel.value(QStringLiteral("Sex")), QStringLiteral("女"));
    }

    void routingThroughTheFrame_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("param");
        QTest::newRow("a child") << "BoxP" << "P" << "";
        QTest::newRow("a child with a part") << "BoxP:NAME" << "P" << "NAME";
        QTest::newRow("a name of the panel") << "Edit3" << "e3" << "";
        QTest::newRow("the panel's name:part") << "Edit3:Box1" << "e3" << "Box1";
        QTest::newRow("a name nobody bears") << "Box1:Edit3" << "" << "Edit3";
    }
    void routingThroughTheFrame()
    {
        QFETCH(QString, target);
        QFETCH(QString, answer);
        QFETCH(QString, param);
        HostedPanel panel(*db, HostedPanel::Sheet, *choiceWindow());
        panel.setValue(QStringLiteral("Hobby"), QStringLiteral("P"));
        panel.setValue(QStringLiteral("Edit3"), QStringLiteral("e3"));
        // What a control inside the frame sends: the frame is its parent window.
        MessageArgs args;
        args.Target = target;
        SendMessage(panel.control(QStringLiteral("Hobby")), WM_SENDTOWND, MT_GET_VALUE, LPARAM(&args));
        QCOMPARE(args.Value, answer);
        QCOMPARE(args.Param, param);
        QCOMPARE(args.Delivered, answer.isEmpty() ? 0 : 1);
    }

    // A click on a box inside the frames runs its message list through them to the panel's Log.
    void messageListsLeaveTheFrame()
    {
        HostedPanel panel(*db, HostedPanel::Sheet, *choiceWindow());
        click(panel.control(QStringLiteral("BoxR")));
        QCOMPARE(panel.control<CRichEditCh>(QStringLiteral("Log"))->GetValue(), QStringLiteral("x"));
    }

    void focusRowNamesTheFrames()
    {
        FocusRowWatch watch;
        HostedPanel panel(*db, HostedPanel::Popup, *choiceWindow(), 7, &watch);
        MessageArgs args;
        args.Target = QStringLiteral("Grid1");
        SendMessage(panel.control(QStringLiteral("Hobby")), WM_DATACHANGE, MT_REFRESH_FOCUS_ROW,
                    LPARAM(&args));
        QCOMPARE(watch.targets, QStringList{QStringLiteral("Sex;Hobby;Grid1")});
    }
};

QTEST_MAIN(TestGroupFrame)
#include "tst_groupframe.moc"
