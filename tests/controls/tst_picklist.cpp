// The report-style pick list in real panels of both hosts over a real SQLite system database: its
// command codes, the value kept in step with the check marks (whole parts, select all and none),
// reloads that check the value's rows again, and the fuzzy and advanced filters.
#include "controls/CGridList.h"
#include "grid/CAdvanceFilter.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/HostedPanel.h"

#include <QTest>

// commandCodes_data() uses the host as a column type, which needs it known to Qt's meta-type
// system; the macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(HostedPanel::Host)

namespace {

using Host = HostedPanel::Host;

// Builds window W with the list Pick and the field Key, whose text filters() puts into its
// condition. valueField names the query column that the list's value is made of; noValueColumn()
// passes one the query doesn't return.
std::unique_ptr<CDlgFile1> pickWindow(const QString &valueField = QStringLiteral("CODE"))
{
    auto root = design::Window(QStringLiteral("W"), 600, 400);
    auto list = design::Control(27, QStringLiteral("Pick"), QRect(10, 10, 300, 200));
    // The order by ID fixes the rows as codes 12, 1, 3, and the tests address rows by that
    // position. With no filter set, all three rows come back.
    list->Str2 = QStringLiteral("select CODE,NAME from Item where Filter() order by ID");
    list->Str3 = valueField;
    list->Str4 = QStringLiteral("<Contents><ITEM WIDTH=\"60\" Type=\"202\">CODE</ITEM>"
                                "<ITEM WIDTH=\"\" Type=\"202\">NAME</ITEM></Contents>");
    root->Children.push_back(std::move(list));
    root->Children.push_back(design::Control(3, QStringLiteral("Key"), QRect(320, 10, 100, 22)));
    return root;
}

// Codes of the checked rows in row order, whatever order they were checked in. The query's fields
// start at grid column 1, so CODE is 1 and NAME is 2.
QStringList checkedCodes(CGridList *list)
{
    QStringList codes;
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->IsRowChecked(row))
            codes << list->item(row, 1)->text();
    return codes;
}

QStringList names(CGridList *list)
{
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts << list->item(row, 2)->text();
    return texts;
}

} // namespace

// Every test gets a fresh Item table from init(), opens a panel on pickWindow() and waits for the
// three rows before acting, because the list isn't filled yet when the panel is built. Commands go
// in through panel.send(), whose answer is checked along with the rows, the marks and the value.
class TestPickList : public QObject, public PanelCase {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(startCase());
        QVERIFY(db->execute(QStringLiteral("create table Item(ID int, CODE varchar(10), NAME varchar(20))")));
        // The data is chosen for its traps: code 1 is also the beginning of code 12, and O'Brien
        // carries an apostrophe into the filter conditions.
        QVERIFY(db->execute(QStringLiteral("insert into Item values(1,'12','螺丝'),(2,'1','O''Brien'),"
                                           "(3,'3','垫片')")));
    }
    void cleanup() { finishCase(); }

    void commandCodes_data()
    {
        QTest::addColumn<Host>("host");
        QTest::newRow("tab") << HostedPanel::Sheet;
        QTest::newRow("pop-up") << HostedPanel::Popup;
    }
    void commandCodes()
    {
        QFETCH(Host, host);
        HostedPanel panel(*db, host, *pickWindow());
        auto *list = panel.control<CGridList>(QStringLiteral("Pick"));
        QVERIFY(list);
        // The window loads the list after its own data.
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 3, 30000);
        QList<int> answered;
        // MT_HIDE answers too, but it is left out of the sweep and sent last, so that no other
        // code is tried on a list it has hidden.
        for (int code = 0; code <= 94; ++code)
            if (code != MT_HIDE && panel.send(code, QStringLiteral("Pick")) != 0)
                answered << code;
        // 20: the filter dialog is cancelled.
        QCOMPARE(answered, (QList<int>{9, 10, 12, 13, 19, 22, 31, 63, 64}));
        QCOMPARE(panel.send(MT_HIDE, QStringLiteral("Pick")), 1);
    }

    void valueFollowsTheMarks()
    {
        HostedPanel panel(*db, HostedPanel::Sheet, *pickWindow());
        auto *list = panel.control<CGridList>(QStringLiteral("Pick"));
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 3, 30000);
        // '12' then '1': the parts are compared whole.
        list->SetRowChecked(0, true);
        // A plain text search would find 1 inside 12 and take this row as already present; the
        // value has to grow to 12;1.
        list->SetRowChecked(1, true);
        QCOMPARE(panel.value(QStringLiteral("Pick")), QStringLiteral("12;1"));
        // Taking out 12 must remove its separator as well and leave the part 1 untouched.
        list->SetRowChecked(0, false);
        QCOMPARE(panel.value(QStringLiteral("Pick")), QStringLiteral("1"));
        // 63 and 64 change the value with the marks, so a save stores what is shown.
        panel.send(MT_SELECT_ALL, QStringLiteral("Pick"));
        QCOMPARE(checkedCodes(list), (QStringList{"12", "1", "3"}));
        QCOMPARE(panel.value(QStringLiteral("Pick")), QStringLiteral("12;1;3"));
        panel.send(MT_SELECT_NONE, QStringLiteral("Pick"));
        QCOMPARE(checkedCodes(list), QStringList());
        QCOMPARE(panel.value(QStringLiteral("Pick")), QString());

        // A reload keeps the value and checks its rows again.
        panel.setValue(QStringLiteral("Pick"), QStringLiteral("12;3"));
        // Here the value drives the marks: 12 and 3 check rows 0 and 2, while row 1 with code 1
        // stays clear although 12 contains that digit.
        QCOMPARE(checkedCodes(list), (QStringList{"12", "3"}));
        panel.send(MT_REFRESH, QStringLiteral("Pick"));
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(checkedCodes(list), (QStringList{"12", "3"}));
        QCOMPARE(panel.value(QStringLiteral("Pick")), QStringLiteral("12;3"));
    }

    void noValueColumn()
    {
        // The query has no MISSING column, so the rows still load but nothing can be matched to a
        // value: setting 12 reads back empty and marks no row.
        HostedPanel panel(*db, HostedPanel::Popup, *pickWindow(QStringLiteral("MISSING")));
        auto *list = panel.control<CGridList>(QStringLiteral("Pick"));
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 3, 30000);
        panel.setValue(QStringLiteral("Pick"), QStringLiteral("12"));
        QCOMPARE(panel.value(QStringLiteral("Pick")), QString());
        QCOMPARE(checkedCodes(list), QStringList());
    }

    void filters_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("boxes");
        // An empty key is refused: the answer is 0, a box says why and the rows stay as they were.
        QTest::newRow("empty key") << "" << 0 << QStringList{"螺丝", "O'Brien", "垫片"}
                                   << QStringList{"模糊查询不能为空"};
        QTest::newRow("part of a name") << "Bri" << 1 << QStringList{"O'Brien"} << QStringList{};
        QTest::newRow("an apostrophe") << "O'B" << 1 << QStringList{"O'Brien"} << QStringList{};
        // The key is searched for as plain text, quotes included, and no name holds it. An empty
        // result still answers 1, since the filter itself ran.
        QTest::newRow("no match") << "x' or '1'='1" << 1 << QStringList{} << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, key);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, boxes);
        HostedPanel panel(*db, HostedPanel::Sheet, *pickWindow());
        auto *list = panel.control<CGridList>(QStringLiteral("Pick"));
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 3, 30000);
        panel.setValue(QStringLiteral("Key"), key);
        // The key is set first because ?Key is filled from that field when the command runs: Bri
        // makes the pattern %Bri%, which finds O'Brien.
        QCOMPARE(panel.send(MT_FUZZY_FILTER, QStringLiteral("Pick"), QStringLiteral("NAME like '%?Key%'")),
                 answer);
        // Read without waiting, so the filtered rows must already be in place when send() returns.
        QCOMPARE(names(list), shown);
        QCOMPARE(prompt->texts(), boxes);
    }

    void advancedFilter()
    {
        HostedPanel panel(*db, HostedPanel::Popup, *pickWindow());
        auto *list = panel.control<CGridList>(QStringLiteral("Pick"));
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 3, 30000);
        QString offered;
        // Queued before the command is sent, because the dialog opens while send() is still
        // running and this function answers it in the user's place. For a dialog of another type
        // it returns 0, which is a rejection, and offered stays empty, so the checks below fail.
        prompt->dialogs.enqueue([&](QObject *d) {
            auto *dialog = qobject_cast<CAdvanceFilter *>(d);
            if (!dialog)
                return 0;
            offered = dialog->FieldListDocument;
            dialog->Condition = QStringLiteral("(CODE = '3')");
            return int(QDialog::Accepted);
        });
        QCOMPARE(panel.send(MT_ADVANCED_FILTER, QStringLiteral("Pick")), 1);
        // The dialog is offered the list's columns in their order with their types, but without
        // the widths of the list's own layout.
        QCOMPARE(offered, QStringLiteral("<Contents><ITEM TYPE=\"202\">CODE</ITEM>"
                                         "<ITEM TYPE=\"202\">NAME</ITEM></Contents>"));
        // Code 3 belongs to this one name, so the condition set in the dialog has reached the
        // query.
        QCOMPARE(names(list), QStringList{"垫片"});
    }
};

QTEST_MAIN(TestPickList)
#include "tst_picklist.moc"
