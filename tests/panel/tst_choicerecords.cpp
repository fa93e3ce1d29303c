// The choice and text controls in a panel's record road: a record saved from one control of each
// kind and shown again on reopening, the values a collection window hands its opener, and the
// Enter-key chain through the input kinds.
#include "controls/CDateTimeCtrlCh.h"
#include "controls/CEditCh.h"
#include "controls/CListBoxCh.h"
#include "controls/CRichEditCh.h"
#include "data/CADORecordset.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/HostedPanel.h"

#include <QTest>

namespace {

// Result documents name their columns in upper case, and controls bind to them by that name.
const QStringList kFields{"MEMO", "MARRIED", "SEX", "CITY", "BORN", "HOBBIES"};

// A data window over Person row 1 with one submitting control of each kind, named by its field;
// the radio buttons of the frame Sex and a display-only check box are not fields.
std::unique_ptr<CDlgFile1> personWindow(int windowType)
{
    auto root = design::Window(QStringLiteral("Person"), 600, 400, windowType);
    root->Str3 = QStringLiteral("select * from Person where ID=1");
    root->Str4 = QStringLiteral("Person");
    root->Str5 = QStringLiteral("ID");
    root->Children.push_back(design::RichEdit(QStringLiteral("MEMO"), -1, QRect(10, 10, 200, 60)));
    root->Children.push_back(design::CheckBox(QStringLiteral("MARRIED"), "是", "否", QRect(10, 80, 80, 20)));
    auto sex = design::GroupBox(QStringLiteral("SEX"), 1, QRect(10, 110, 200, 50));
    sex->Children.push_back(design::Radio(QStringLiteral("Male"), QStringLiteral("男"), QRect(10, 20, 60, 20)));
    sex->Children.push_back(design::Radio(QStringLiteral("Female"), QStringLiteral("女"), QRect(80, 20, 60, 20)));
    root->Children.push_back(std::move(sex));
    root->Children.push_back(design::DropDown(QStringLiteral("CITY"), "北京;上海", 1, QString(),
                                              QRect(10, 170, 100, 20)));
    root->Children.push_back(design::DateTime(QStringLiteral("BORN"), 0, 1, QRect(10, 200, 120, 22)));
    root->Children.push_back(design::CheckList(QStringLiteral("HOBBIES"), "P;Q;R", QRect(220, 10, 100, 80)));
    auto shown = design::CheckBox(QStringLiteral("Shown"), "1", "0", QRect(220, 100, 80, 20));
    shown->Int7 = 1; // display only
    root->Children.push_back(std::move(shown));
    return root;
}

QStringList storedRow(DesignDatabase &db)
{
    CADORecordset rs(&db.db());
    QStringList values;
    if (!rs.OpenQuery(QStringLiteral("select %1 from Person where ID=1").arg(kFields.join(u',')))
        || rs.GetRecordCount() != 1)
        return values;
    for (int i = 0; i < kFields.size(); ++i)
        values << rs.GetFieldTextAt(i, 2, true);
    return values;
}

} // namespace

class TestChoiceRecords : public QObject, public PanelCase {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(startCase());
        QVERIFY(db->execute(QStringLiteral(
            "create table Person(ID int primary key, Memo text, Married varchar(4), Sex varchar(4), "
            "City varchar(10), Born date, Hobbies varchar(20))")));
        QVERIFY(db->execute(QStringLiteral(
            "insert into Person values(1,'',  '否', '男', '北京', '2000-01-01', 'P')")));
    }
    void cleanup()
    {
        finishCase();
    }

    void savedAndShownAgain_data()
    {
        QTest::addColumn<int>("host");
        QTest::newRow("tab") << int(HostedPanel::Sheet);
        QTest::newRow("pop-up") << int(HostedPanel::Popup);
    }
    void savedAndShownAgain()
    {
        QFETCH(int, host);
        const QStringList values{"第一行\r\n第二行", "是", "女", "上海", "2015-03-08", "Q;R"};
        {
            HostedPanel panel(*db, HostedPanel::Host(host), *personWindow(2));
            QVERIFY(panel.isValid());
            // The stored row is shown.
            QCOMPARE(panel.value(QStringLiteral("SEX")), QStringLiteral("男"));
            QCOMPARE(panel.value(QStringLiteral("BORN")), QStringLiteral("2000-01-01"));
            QCOMPARE(panel.value(QStringLiteral("HOBBIES")), QStringLiteral("P"));
            panel.setValue(QStringLiteral("HOBBIES"), QString());
            for (int i = 0; i < kFields.size(); ++i)
                panel.setValue(kFields[i], values[i]);
            MessageArgs args;
            QCOMPARE(int(SendMessage(panel.window(), WM_DATACHANGE, MT_SAVE, LPARAM(&args))), 1);
            QCOMPARE(prompt->texts(), QStringList{QStringLiteral("保存成功")});
        }
        QStringList stored = storedRow(*db);
        QCOMPARE(stored.size(), kFields.size());
        QVERIFY2(stored[4].startsWith(QLatin1String("2015-03-08")), qPrintable(stored[4]));
        stored[4] = stored[4].left(10);
        QCOMPARE(stored, values);

        HostedPanel again(HostedPanel::Host(host), 7);
        for (int i = 0; i < kFields.size(); ++i)
            QCOMPARE(again.value(kFields[i]), values[i]);
    }

    void collectionWindowHandsOverItsValues()
    {
        HostedPanel panel(*db, HostedPanel::Popup, *personWindow(3));
        panel.setValue(QStringLiteral("MEMO"), QStringLiteral("a\r\nb"));
        panel.setValue(QStringLiteral("SEX"), QStringLiteral("女"));
        panel.setValue(QStringLiteral("BORN"), QString());
        panel.setValue(QStringLiteral("CITY"), QStringLiteral("北京"));
        panel.setValue(QStringLiteral("HOBBIES"), QStringLiteral("P"));
        MessageArgs args;
        QCOMPARE(int(SendMessage(panel.window(), WM_DATACHANGE, MT_OK, LPARAM(&args))), 1);
        // Radio buttons and display-only controls are not handed over; line breaks arrive whole;
        // the check box the user left unchecked is marked so.
        QCOMPARE(panel.panel().ResultText,
                 QStringLiteral("<Contents><MEMO>a&#13;\nb</MEMO><MARRIED UNTOUCHED=\"1\">否</MARRIED>"
                                "<SEX>女</SEX>"
                                "<CITY>北京</CITY><BORN></BORN><HOBBIES>P</HOBBIES></Contents>"));
    }

    void enterWalksTheInputKinds()
    {
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        auto edit = design::Control(3, QStringLiteral("E"), QRect(10, 10, 80, 20));
        edit->Int5 = 0;
        root->Children.push_back(std::move(edit));
        root->Children.push_back(design::RichEdit(QStringLiteral("T"), 3, QRect(10, 40, 150, 60)));
        root->Children.push_back(design::DateTime(QStringLiteral("D"), 0, 0, QRect(10, 110, 120, 22)));
        root->Children.back()->Int5 = 2;
        root->Children.push_back(design::DropDown(QStringLiteral("L"), "a;b", 0, QString(),
                                                  QRect(10, 140, 100, 20)));
        root->Children.back()->Int5 = 1;
        root->Children.back()->Str3 = design::BehaviourList(
            {{{{"ACCEPT", "T"}, {"SENDCON", "0"}, {"MESSAGETYPE", "14"}, {"MESSAGEPAR", "x"}}, ""}});
        HostedPanel panel(*db, HostedPanel::Sheet, *root);
        QVERIFY(QTest::qWaitForWindowActive(panel.window()));
        QWidget *e = panel.control(QStringLiteral("E"));
        QWidget *l = panel.control(QStringLiteral("L"));
        QWidget *d = panel.control(QStringLiteral("D"));
        auto *t = panel.control<CRichEditCh>(QStringLiteral("T"));
        e->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(e->hasFocus(), 30000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(l->hasFocus(), 30000);
        // The drop-down runs its message list on Enter, then the chain moves on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(d->hasFocus(), 30000);
        QCOMPARE(t->GetValue(), QStringLiteral("x"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(t->hasFocus(), 30000);
        // The last of the chain goes back to order 0 and the text gets no new line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(e->hasFocus(), 30000);
        QCOMPARE(t->GetValue(), QStringLiteral("x"));
    }
};

QTEST_MAIN(TestChoiceRecords)
#include "tst_choicerecords.moc"
