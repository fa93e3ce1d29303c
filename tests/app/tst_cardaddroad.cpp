// A card's 新增 and 保存 as a clerk meets them, stand-alone and through lumo-server: the card shows
// a stored customer; 新增 empties every control (drop-down list, date picker, check box, radio
// group, multiple-choice group, checked list, multi-line text, edit, also edit boxes bound to no
// column); saving with nothing typed
// stores nothing and says so, and with one control set stores that control's value alone. A value
// given to a checked list or a multiple-choice group ticks exactly that value, and the save stores
// it so.
#include "app/ClientParts.h"
#include "controls/CCheckButton.h"
#include "controls/CCheckListBoxCh.h"
#include "controls/CDateTimeCtrlCh.h"
#include "controls/CEditCh.h"
#include "controls/CListBoxCh.h"
#include "controls/CRadioBtn.h"
#include "controls/CRichEditCh.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "foundation/MessageType.h"
#include "foundation/WindowMessages.h"
#include "panel/CSheetFormView.h"
#include "platform/Messages.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientSetting.h"
#include "tests/app/EntryRoad.h"
#include "tests/common/DesignBuilder.h"

#include <QTest>

namespace {

constexpr int kCard = 2;
const QString kColumns = QStringLiteral("NAME, CITY, BORN, MARRIED, SEX, HOBBY, SKILLS, MEMO");

// "客户卡片": a data tab on customer 1 with a control of each kind bound to its column.
std::unique_ptr<CDlgFile1> cardWindow()
{
    auto root = design::Window(QStringLiteral("客户卡片"), 600, 380);
    root->Str3 = QStringLiteral("select * from Customer where ID=1");
    root->Str4 = QStringLiteral("Customer");
    root->Str5 = QStringLiteral("ID");
    auto name = design::Control(3, QStringLiteral("NAME"), QRect(80, 10, 150, 22));
    name->Ext2 = 1;
    root->Children.push_back(std::move(name));
    root->Children.push_back(
        design::DropDown(QStringLiteral("CITY"), "北京;上海;广州", 1, QString(), QRect(80, 40, 150, 22)));
    root->Children.push_back(design::DateTime(QStringLiteral("BORN"), 0, 0, QRect(80, 70, 150, 22)));
    root->Children.push_back(design::CheckBox(QStringLiteral("MARRIED"), "是", "否", QRect(80, 100, 150, 22)));
    auto sex = design::GroupBox(QStringLiteral("SEX"), 1, QRect(10, 130, 220, 60));
    sex->Children.push_back(design::Radio(QStringLiteral("Male"), QStringLiteral("男"), QRect(15, 25, 60, 22)));
    sex->Children.push_back(design::Radio(QStringLiteral("Female"), QStringLiteral("女"), QRect(100, 25, 60, 22)));
    root->Children.push_back(std::move(sex));
    auto hobby = design::GroupBox(QStringLiteral("HOBBY"), 2, QRect(10, 200, 220, 60));
    int x = 15;
    for (const char *value : {"读书", "音乐", "运动"}) {
        hobby->Children.push_back(design::CheckBox(QString::fromUtf8(value), value, "", QRect(x, 25, 60, 22)));
        x += 65;
    }
    root->Children.push_back(std::move(hobby));
    root->Children.push_back(design::CheckList(QStringLiteral("SKILLS"), "Word;Excel;PowerPoint",
                                               QRect(80, 270, 150, 80)));
    root->Children.push_back(design::RichEdit(QStringLiteral("MEMO"), -1, QRect(320, 10, 220, 120)));
    // An edit box and a multi-line text bound to no column of Customer.
    auto remark = design::Control(3, QStringLiteral("REMARK"), QRect(320, 140, 150, 22));
    remark->Ext2 = 1;
    root->Children.push_back(std::move(remark));
    root->Children.push_back(design::RichEdit(QStringLiteral("NOTES"), -1, QRect(320, 170, 220, 60)));
    return root;
}

clientroad::Seed seed()
{
    return {
        .statements = {
            "create table Customer(ID integer primary key, Name varchar(20), City varchar(20), Born date, "
            "Married varchar(4), Sex varchar(4), Hobby varchar(40), Skills varchar(40), Memo varchar(200))",
            "insert into Customer values(1,'张三','上海','1982-10-18','是','男','读书;运动','Word;Excel','常客')",
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'客户',0,0)",
            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'客户卡片',2,0)",
        },
        .granted = {1, kCard},
        .designs = {{kCard, cardWindow()}},
    };
}

void tell(QObject *target, int message)
{
    MessageArgs args;
    SendMessage(target, WM_DATACHANGE, WPARAM(message), LPARAM(&args));
}

// The user's own change of one control of the card, as a click or typing makes it.
void userSets(PanelEngine &panel, const QString &control)
{
    using clientroad::PanelControl;
    if (control == u"NAME") {
        auto *edit = PanelControl<CEditCh>(panel, control);
        edit->setFocus();
        entryroad::TypeText(edit, QStringLiteral("李四"));
    } else if (control == u"CITY") {
        auto *list = PanelControl<CListBoxCh>(panel, control);
        list->setCurrentIndex(2);
        emit list->activated(2);
    } else if (control == u"BORN") {
        PanelControl<CDateTimeCtrlCh>(panel, control)->setDate(QDate(1990, 3, 4));
    } else if (control == u"MARRIED") {
        PanelControl<CCheckButton>(panel, control)->click();
    } else if (control == u"SEX") {
        PanelControl<CRadioBtn>(panel, QStringLiteral("Female"))->click();
    } else if (control == u"HOBBY") {
        PanelControl<CCheckButton>(panel, QStringLiteral("音乐"))->click();
    } else if (control == u"SKILLS") {
        PanelControl<CCheckListBoxCh>(panel, control)->item(2)->setCheckState(Qt::Checked);
    } else if (control == u"MEMO") {
        auto *memo = PanelControl<CRichEditCh>(panel, control);
        memo->setFocus();
        entryroad::TypeText(memo, QStringLiteral("新客"));
    }
}

} // namespace

class TestCardAddRoad : public QObject {
    Q_OBJECT
    clientroad::Setting setting;

    QStringList stored(const QString &where)
    {
        CDbConnection db;
        CADORecordset rs(&db);
        QStringList out;
        if (!db.Open(setting.connection)
            || !rs.OpenQuery(QStringLiteral("select %1 from Customer where %2 order by ID").arg(kColumns, where)))
            return {QStringLiteral("<query failed>")};
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                cells << (rs.IsFieldNullAt(i) ? QStringLiteral("NULL") : rs.GetFieldTextAt(i, 0, 0));
            out << cells.join(u'|');
        }
        return out;
    }

    // The card on customer 1 (its record comes in later: shown).
    // The card's tab once record 1 has arrived (its checked list shows skills); null otherwise.
    CSheetFormView *openCard(const QString &skills = QStringLiteral("Word;Excel"))
    {
        setting.frame->OnCommand(kCard);
        QCoreApplication::processEvents();
        auto *card = qobject_cast<CSheetFormView *>(setting.frame->TabbedClient()->SheetView());
        return card && QTest::qWaitFor([card, skills] {
                   return card->Panel().GetControlValue(QStringLiteral("SKILLS")) == skills;
               }, 30000)
            ? card
            : nullptr;
    }

    void saveAndWait(CSheetFormView *card)
    {
        setting.prompt->boxes.clear();
        tell(card, MT_SAVE);
        QTRY_COMPARE_WITH_TIMEOUT(setting.prompt->boxes.size(), 1, 30000);
    }

private slots:
    void init()
    {
        QFETCH_GLOBAL(bool, network);
        setting.start(network, false, seed());
    }
    void cleanup() { setting.stop(); }
    void initTestCase_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("stand-alone") << false;
        QTest::newRow("network") << true;
    }

    // After the card showed customer 1, 新增 empties every control; a save stores only the one
    // control the user set (none: nothing is stored, and the user is told).
    void addStoresOnlyWhatWasSet_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("row");
        QTest::newRow("nothing") << "" << "";
        QTest::newRow("edit") << "NAME" << "李四|NULL|NULL|NULL|NULL|NULL|NULL|NULL";
        QTest::newRow("drop-down list") << "CITY" << "NULL|广州|NULL|NULL|NULL|NULL|NULL|NULL";
        QTest::newRow("date picker") << "BORN" << "NULL|NULL|1990-03-04|NULL|NULL|NULL|NULL|NULL";
        QTest::newRow("check box") << "MARRIED" << "NULL|NULL|NULL|是|NULL|NULL|NULL|NULL";
        QTest::newRow("radio group") << "SEX" << "NULL|NULL|NULL|NULL|女|NULL|NULL|NULL";
        QTest::newRow("multiple-choice group") << "HOBBY" << "NULL|NULL|NULL|NULL|NULL|音乐|NULL|NULL";
        QTest::newRow("checked list") << "SKILLS" << "NULL|NULL|NULL|NULL|NULL|NULL|PowerPoint|NULL";
        QTest::newRow("multi-line text") << "MEMO" << "NULL|NULL|NULL|NULL|NULL|NULL|NULL|新客";
    }
    void addStoresOnlyWhatWasSet()
    {
        QFETCH(QString, control);
        QFETCH(QString, row);
        if (QTest::currentTestFailed())
            return;
        CSheetFormView *card = openCard();
        QVERIFY(card);
        PanelEngine &panel = card->Panel();
        // Text typed into the boxes no column takes goes with the record shown.
        for (const char *name : {"REMARK", "NOTES"}) {
            auto *box = clientroad::PanelControl<QWidget>(panel, QString::fromLatin1(name));
            box->setFocus();
            entryroad::TypeText(box, QStringLiteral("旧备注"));
            QCOMPARE(panel.GetControlValue(QString::fromLatin1(name)), QStringLiteral("旧备注"));
        }
        tell(card, MT_ADD);
        // Every control is empty, those bound to no column too; the date picker (which cannot
        // be) shows today, not 1982.
        for (const char *name : {"NAME", "CITY", "SEX", "HOBBY", "SKILLS", "MEMO", "REMARK", "NOTES"})
            QCOMPARE(panel.GetControlValue(QString::fromLatin1(name)), QString());
        QCOMPARE(panel.GetControlValue(QStringLiteral("MARRIED")), QStringLiteral("否"));
        QVERIFY(!panel.GetControlValue(QStringLiteral("BORN")).startsWith(QStringLiteral("1982")));

        userSets(panel, control);
        saveAndWait(card);
        if (control.isEmpty()) {
            QCOMPARE(setting.prompt->texts().last(), QStringLiteral("没有填写任何字段的值,没有增加记录"));
            QFETCH_GLOBAL(bool, network);
            if (!network)
                QVERIFY(clientroad::SaveWindowWithBox(setting.frame, setting.prompt->boxes.last().caption,
                                                      setting.prompt->texts().last(),
                                                      QStringLiteral("card-nothing-set.png")));
            QCOMPARE(stored(QStringLiteral("ID > 1")), QStringList());
        } else {
            QCOMPARE(setting.prompt->texts().last(), QStringLiteral("保存成功"));
            QCOMPARE(stored(QStringLiteral("ID > 1")), QStringList{row});
        }
        // The record shown before is as it was.
        QCOMPARE(stored(QStringLiteral("ID = 1")),
                 QStringList{QStringLiteral("张三|上海|1982-10-18|是|男|读书;运动|Word;Excel|常客")});
    }

    // A value given to a checked list or a multiple-choice group (a button's 给控件值) ticks exactly
    // that value; the save stores it.
    void givenValueTicksExactly_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("ticked");
        QTest::newRow("list: another one") << "SKILLS" << "PowerPoint" << "PowerPoint";
        QTest::newRow("list: one of those shown") << "SKILLS" << "Excel" << "Excel";
        QTest::newRow("list: shown and another") << "SKILLS" << "Word;PowerPoint" << "Word;PowerPoint";
        QTest::newRow("list: none") << "SKILLS" << "" << "NULL";
        QTest::newRow("group: another one") << "HOBBY" << "音乐" << "音乐";
        QTest::newRow("group: one of those shown") << "HOBBY" << "运动" << "运动";
        QTest::newRow("group: shown and another") << "HOBBY" << "读书;音乐" << "读书;音乐";
        QTest::newRow("group: none") << "HOBBY" << "" << "NULL";
    }
    void givenValueTicksExactly()
    {
        QFETCH(QString, control);
        QFETCH(QString, given);
        QFETCH(QString, ticked);
        if (QTest::currentTestFailed())
            return;
        CSheetFormView *card = openCard();
        QVERIFY(card);
        PanelEngine &panel = card->Panel();
        panel.SetControlValue(control, given);
        QCOMPARE(panel.GetControlValue(control), ticked == u"NULL" ? QString() : ticked);
        saveAndWait(card);
        QCOMPARE(setting.prompt->texts().last(), QStringLiteral("保存成功"));
        const QString column = control == u"SKILLS" ? QStringLiteral("SKILLS") : QStringLiteral("HOBBY");
        CDbConnection db;
        CADORecordset rs(&db);
        QVERIFY(db.Open(setting.connection));
        QVERIFY(rs.OpenQuery(QStringLiteral("select %1 from Customer where ID = 1").arg(column)));
        QCOMPARE(rs.IsFieldNullAt(0) ? QStringLiteral("NULL") : rs.GetFieldTextAt(0, 0, 0), ticked);
    }

    // A stored value with parts the design has no option for (an option removed since, a value
    // another program wrote): the checked list shows each such part ticked after its options, the
    // groups keep them aside, and the save stores them back unless the user unticks them.
    void valuesBeyondOptionsAreKept_data()
    {
        QTest::addColumn<QString>("skills");
        QTest::addColumn<QString>("hobby");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("row");
        const QString unchangedSkills = QStringLiteral("Word;Access");
        QTest::newRow("list: another ticked") << unchangedSkills << "读书" << "男" << "tick PowerPoint"
                                              << "张三|上海|1982-10-18|是|男|读书|Word;PowerPoint;Access|常客";
        QTest::newRow("list: only parts beyond") << "Access;Visio" << "读书" << "男" << "tick PowerPoint"
                                                 << "张三|上海|1982-10-18|是|男|读书|PowerPoint;Access;Visio|常客";
        QTest::newRow("list: the extra unticked") << unchangedSkills << "读书" << "男" << "untick Access"
                                                  << "张三|上海|1982-10-18|是|男|读书|Word|常客";
        QTest::newRow("group: another ticked") << "Word" << "读书;钓鱼" << "男" << "tick 音乐"
                                               << "张三|上海|1982-10-18|是|男|读书;音乐;钓鱼|PowerPoint|常客";
        QTest::newRow("radio group: beyond its buttons") << "Word" << "读书" << "未知" << "tick 音乐"
                                                         << "张三|上海|1982-10-18|是|未知|读书;音乐|PowerPoint|常客";
    }
    void valuesBeyondOptionsAreKept()
    {
        QFETCH(QString, skills);
        QFETCH(QString, hobby);
        QFETCH(QString, sex);
        QFETCH(QString, action);
        QFETCH(QString, row);
        if (QTest::currentTestFailed())
            return;
        {
            CDbConnection db;
            CADORecordset rs(&db);
            QVERIFY(db.Open(setting.connection));
            QVERIFY(db.Execute(QStringLiteral("update Customer set Skills='%1', Hobby='%2', Sex='%3' where ID=1")
                                   .arg(skills, hobby, sex)));
        }
        CSheetFormView *card = openCard(skills);
        QVERIFY(card);
        PanelEngine &panel = card->Panel();
        auto *list = clientroad::PanelControl<CCheckListBoxCh>(panel, QStringLiteral("SKILLS"));
        // Shown: the options, then each part beyond them, ticked.
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] "))
                    + list->item(i)->text();
        QStringList expectedShown;
        const QStringList parts = skills.split(u';');
        for (const char *option : {"Word", "Excel", "PowerPoint"})
            expectedShown << (parts.contains(QLatin1String(option)) ? QStringLiteral("[x] ") : QStringLiteral("[ ] "))
                    + QLatin1String(option);
        for (const QString &part : parts)
            if (!QStringList{QStringLiteral("Word"), QStringLiteral("Excel"), QStringLiteral("PowerPoint")}.contains(part))
                expectedShown << QStringLiteral("[x] ") + part;
        QCOMPARE(shown, expectedShown);
        QCOMPARE(panel.GetControlValue(QStringLiteral("HOBBY")), hobby);
        QCOMPARE(panel.GetControlValue(QStringLiteral("SEX")), sex);
        QFETCH_GLOBAL(bool, network);
        if (!network && QTest::currentDataTag() == QLatin1String("list: another ticked"))
            QVERIFY(clientroad::SaveScreenshot(card->window(), QStringLiteral("card-value-beyond-options.png"), 200));

        if (action == u"tick PowerPoint") {
            list->item(2)->setCheckState(Qt::Checked);
        } else if (action == u"untick Access") {
            list->item(3)->setCheckState(Qt::Unchecked);
        } else if (action == u"tick 音乐") {
            // The list's options show only Word: it changes too, so every row saves a change.
            list->item(0)->setCheckState(Qt::Unchecked);
            list->item(2)->setCheckState(Qt::Checked);
            clientroad::PanelControl<CCheckButton>(panel, QStringLiteral("音乐"))->click();
        }
        saveAndWait(card);
        QCOMPARE(setting.prompt->texts().last(), QStringLiteral("保存成功"));
        QCOMPARE(stored(QStringLiteral("ID = 1")), QStringList{row});
    }
};

QTEST_MAIN(TestCardAddRoad)
#include "tst_cardaddroad.moc"
