// The choice and text controls in real panels of both hosts over a real SQLite system database:
// the command codes each kind takes, hidden controls, message lists on value changes, the
// multi-line text, the date/time picker under two locales, the drop-down list and the checked
// list with statements whose parameters are answered by other controls.
#include "controls/CCheckListBoxCh.h"
#include "controls/CDateTimeCtrlCh.h"
#include "controls/CListBoxCh.h"
#include "controls/CRichEditCh.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/HostedPanel.h"
#include "foundation/ProcessFacts.h"

#include <QCheckBox>
#include <QTest>

// Builds small windows from design records, hosts them in a panel and drives their controls by
// command code, then compares the answers, the values read back, the widgets' own state and the
// recorded prompts. Most tests are tables: a data function fills the rows and the test of the same
// name builds a fresh panel for each. The database and the prompt belong to the case that init()
// starts and cleanup() finishes, so a panel must not outlive its test function. The metatype
// declaration lets the host be a table column.
Q_DECLARE_METATYPE(HostedPanel::Host)

namespace {

using Host = HostedPanel::Host;

// Adds the same row once per host, such as "Group tab" and "Group pop-up". The host is streamed
// before the callback adds its cells, so a table filled this way must declare its "host" column
// first and the callback must leave that cell out.
void addHosts(const char *name, const std::function<void(QTestData &)> &row)
{
    for (Host host : {HostedPanel::Sheet, HostedPanel::Popup}) {
        QTestData &data = QTest::newRow(
            qPrintable(QStringLiteral("%1 %2").arg(QString::fromUtf8(name),
                                                   host == HostedPanel::Sheet ? "tab" : "pop-up")))
            << host;
        row(data);
    }
}

// A message list that appends "x" to the multi-line text named Log each time it runs.
QString logList()
{
    return design::BehaviourList(
        {{{{"ACCEPT", "Log"}, {"SENDCON", "0"}, {"MESSAGETYPE", "14"}, {"MESSAGEPAR", "x"}}, ""}});
}

// One control of each kind of the choice controls, named after its kind.
std::unique_ptr<CDlgFile1> everyKind()
{
    auto root = design::Window(QStringLiteral("W"), 600, 400);
    auto frame = design::GroupBox(QStringLiteral("Group"), 1, QRect(10, 10, 200, 100));
    // The radio button is a child of the group box, not of the window, so a loop over the window's
    // children alone does not reach it.
    frame->Children.push_back(design::Radio(QStringLiteral("Radio"), QStringLiteral("男")));
    root->Children.push_back(std::move(frame));
    root->Children.push_back(design::RichEdit(QStringLiteral("RichEdit"), -1, QRect(220, 10, 150, 60)));
    root->Children.push_back(design::CheckBox(QStringLiteral("Check"), "是", "否", QRect(10, 120, 80, 20)));
    root->Children.push_back(design::DropDown(QStringLiteral("ListBox"), "a;b", 0, QString(),
                                              QRect(10, 150, 120, 20)));
    root->Children.push_back(design::DateTime(QStringLiteral("DateTime"), 1, 0, QRect(10, 180, 160, 22)));
    root->Children.push_back(design::CheckList(QStringLiteral("CheckListBox"), "P;Q",
                                               QRect(220, 120, 120, 80)));
    return root;
}

} // namespace

class TestChoiceControls : public QObject, public PanelCase {
    Q_OBJECT

private slots:
    void init()
    {
        // Two decimals: the drop-down row that sets "2.5" and expects "2.50" depends on this.
        g_process.SoftPrecision = 2;
        QVERIFY(startCase());
    }
    void cleanup()
    {
        finishCase();
        // dateTime() changes the process-wide default locale; putting it back here, even after a
        // failed check, keeps the next test from running under it.
        QLocale::setDefault(QLocale::c());
    }

    void commandCodes_data()
    {
        QTest::addColumn<Host>("host");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("taken");
        const QList<int> common{10, 11, 12, 13, 22, 31};
        // Joins the codes shared by the kinds with the kind's own and sorts them, because the test
        // collects its answers in ascending order. Group, for example, expects 10, 11, 12, 13, 22,
        // 31, 58, 60, 89.
        const auto kind = [&](const char *name, const QList<int> &own) {
            addHosts(name, [&](QTestData &row) {
                QList<int> taken = common + own;
                std::sort(taken.begin(), taken.end());
                row << QString::fromUtf8(name) << taken;
            });
        };
        kind("Group", {58, 60, 89});
        // An empty text answers MT_BACKSPACE with 0.
        kind("RichEdit", {14, 15, 40, 41});
        kind("Check", {59, 61});
        kind("ListBox", {9, 14, 15, 16, 30, 36, 40, 41});
        kind("DateTime", {41});
        kind("Radio", {59});
        kind("CheckListBox", {9, 30, 36, 63, 64});
    }
    void commandCodes()
    {
        QFETCH(Host, host);
        QFETCH(QString, name);
        QFETCH(QList<int>, taken);
        HostedPanel panel(*db, host, *everyKind());
        QVERIFY(panel.isValid());
        QVERIFY(panel.control(name));
        QList<int> answered;
        // A code counts as taken when it answers something other than 0, so a command that is
        // carried out but answers 0 does not show up here. The codes go one after another to the
        // same control, so each one meets the state the earlier ones left: a change to an early
        // command can alter the answer of a later one.
        for (int code = 0; code <= 94; ++code)
            if (panel.send(code, name) != 0)
                answered << code;
        QCOMPARE(answered, taken);
    }

    void hiddenControls_data()
    {
        QTest::addColumn<Host>("host");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hidden");
        const auto kind = [](const char *name, const char *value, bool hidden) {
            addHosts(name, [&](QTestData &row) {
                row << QString::fromUtf8(name) << QString::fromUtf8(value) << hidden;
            });
        };
        // The last cell is the expected state once the hidden flags are set, not the flag itself.
        kind("Group", "", true);
        kind("RichEdit", "备注", true);
        kind("Check", "是", true);
        kind("ListBox", "b", true);
        kind("DateTime", "2015-03-08 10:20:00", true);
        kind("CheckListBox", "Q", true);
        kind("Radio", "男", false); // no hidden flag: always shown
    }
    void hiddenControls()
    {
        QFETCH(Host, host);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, hidden);
        auto root = everyKind();
        // The flags are set on every record, not just the one under test, before the panel is
        // built from them. The inner loop reaches the radio button inside the group box; setting
        // its Ext1 too is what lets its row prove that the slot has no hiding effect there.
        for (auto &record : root->Children) {
            // The hidden flag's slot per kind; a radio button's Ext1 is no hidden flag.
            switch (record->Kind) {
            case 2: case 5: case 20: record->Ext1 = 1; break;
            case 4: case 7: record->Ext2 = 1; break;
            case 6: record->Ext3 = 1; break;
            default: break;
            }
            for (auto &child : record->Children)
                child->Ext1 = 1;
        }
        HostedPanel panel(*db, host, *root);
        QWidget *control = panel.control(name);
        QVERIFY(control);
        // isHidden() tells whether the widget itself was hidden, so the answer does not depend on
        // the window around it being on screen.
        QCOMPARE(control->isHidden(), hidden);
        // The value is set and read while the control is still hidden: hiding must not stop it
        // from taking or giving values. Only then does MT_SHOW bring it up, and it answers 1 for
        // the radio button that was visible already.
        panel.setValue(name, value);
        QCOMPARE(panel.value(name), value);
        QCOMPARE(panel.send(MT_SHOW, name), 1);
        QVERIFY(!control->isHidden());
    }

    // Which value changes run a control's message list: the list appends "x" to Log.
    void messageListsOnValueChanges_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("log");
        QTest::newRow("check box: only a change") << 5 << QStringList{"是", "是", "", "否"} << "x";
        // Three values give two runs: the repeated "男" changes nothing, while the move to "女"
        // does.
        QTest::newRow("radio: only a change") << 11 << QStringList{"男", "男", "女"} << "xx";
        // There is no comparison with the value before: the repeated date runs the list again, and
        // so does "bad", which is no date.
        QTest::newRow("date: every value") << 7 << QStringList{"2015-03-08", "2015-03-08", "bad"}
                                           << "xxx";
        // "zz" is not among the options "a;b", yet assigning it runs the list as well.
        QTest::newRow("drop-down with message on assignment") << 6 << QStringList{"a", "zz"} << "xx";
    }
    void messageListsOnValueChanges()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, values);
        QFETCH(QString, log);
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        root->Children.push_back(design::RichEdit(QStringLiteral("Log")));
        // The message list sits in a different slot per kind: Str5 for the check box, Str3 for the
        // radio button and the drop-down, Str2 for the date. The drop-down also needs Ext2 set to
        // 1 to run its list on assignment.
        std::unique_ptr<CDlgFile1> record;
        if (kind == 5) {
            record = design::CheckBox(QStringLiteral("C"), "是", "否");
            record->Str5 = logList();
        } else if (kind == 11) {
            record = design::Radio(QStringLiteral("C"), QStringLiteral("男"));
            record->Str3 = logList();
        } else if (kind == 7) {
            record = design::DateTime(QStringLiteral("C"), 0);
            record->Str2 = logList();
        } else {
            record = design::DropDown(QStringLiteral("C"), "a;b");
            record->Str3 = logList();
            record->Ext2 = 1;
        }
        record->Top = 100;
        root->Children.push_back(std::move(record));
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        QVERIFY(panel.isValid());
        for (const QString &value : values)
            panel.setValue(QStringLiteral("C"), value);
        // Each run appends one "x", so the length of the text is the number of runs.
        QCOMPARE(panel.value(QStringLiteral("Log")), log);
    }

    // Follows one text through validation, setting, appending, backspace and typing. The steps
    // build on each other: each expected value is the text the step before left, so a step cannot
    // be moved alone.
    void multiLineText()
    {
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        auto memo = design::RichEdit(QStringLiteral("Memo"), -1, QRect(10, 10, 200, 80));
        memo->Ext1 = 0; // required
        root->Children.push_back(std::move(memo));
        HostedPanel panel(*db, HostedPanel::Sheet, *root);
        auto *memoText = panel.control<CRichEditCh>(QStringLiteral("Memo"));
        QVERIFY(memoText);
        QString answer;
        // MT_VALIDATE gives its verdict through the answer text, "0" or "1", and the empty
        // required control also raises a warning that names it.
        panel.send(MT_VALIDATE, QStringLiteral("Memo"), QString(), &answer);
        QCOMPARE(answer, QStringLiteral("0"));
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("Memo不能为空")});
        QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));

        // A value set is read back unchanged, line breaks and all, and shows as two lines.
        panel.setValue(QStringLiteral("Memo"), QStringLiteral("第一行\r\n第二行"));
        QCOMPARE(panel.value(QStringLiteral("Memo")), QStringLiteral("第一行\r\n第二行"));
        QCOMPARE(memoText->document()->blockCount(), 2);
        panel.send(MT_VALIDATE, QStringLiteral("Memo"), QString(), &answer);
        QCOMPARE(answer, QStringLiteral("1"));
        // Still the one box from the first validation: a filled control passes without a prompt.
        QCOMPARE(prompt->boxes.size(), 1);
        panel.send(MT_APPEND_TEXT, QStringLiteral("Memo"), QStringLiteral("\r\n"));
        QCOMPARE(panel.value(QStringLiteral("Memo")), QStringLiteral("第一行\r\n第二行\r\n"));
        // The line break goes at once.
        QCOMPARE(panel.send(MT_BACKSPACE, QStringLiteral("Memo")), 1);
        QCOMPARE(panel.value(QStringLiteral("Memo")), QStringLiteral("第一行\r\n第二行"));
        // Typed text keeps the line breaks of the value.
        memoText->moveCursor(QTextCursor::End);
        // The character has no Qt key code, so it is sent as the text of an unknown key. That
        // takes the path of real typing, which sets m_nModified to 1.
        QTest::sendKeyEvent(QTest::KeyAction::Click, memoText, Qt::Key_unknown, QStringLiteral("行"),
                            Qt::NoModifier);
        QCOMPARE(memoText->m_nModified, 1);
        QCOMPARE(panel.value(QStringLiteral("Memo")), QStringLiteral("第一行\r\n第二行行"));
    }

    void dateTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("allowEmpty");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("answer");
        for (const char *locale : {"C", "zh_CN"}) {
            // Starts a row that already holds its locale and returns it, so the calls below stream
            // the remaining four cells in column order: format, allowEmpty, values, answer. Each
            // case is run under both locales with the same answer, which shows that the value's
            // text does not follow the locale.
            const auto row = [locale](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                           QString::fromUtf8(name), QString::fromLatin1(locale))))
                    << QString::fromLatin1(locale);
            };
            // The format decides how much of the value is read back: 0 gives the date, 1 the date
            // and time, 2 the time. A part the input lacks is filled with zeros, so "2015/3/8" in
            // format 1 reads "2015-03-08 00:00:00".
            row("date of a document date") << 0 << 0 << QStringList{"2015-03-08 10:20:00"} << "2015-03-08";
            row("slashes") << 1 << 0 << QStringList{"2015/3/8"} << "2015-03-08 00:00:00";
            row("time without seconds") << 1 << 0 << QStringList{"2015-03-08 10:20"}
                                         << "2015-03-08 10:20:00";
            row("time alone") << 2 << 0 << QStringList{"9:05"} << "09:05:00";
            row("empty date of documents") << 1 << 0 << QStringList{"1900-01-01 00:00:00"}
                                            << "1900-01-01 00:00:00";
            row("none allowed, empty") << 1 << 1 << QStringList{"2015-03-08 10:20:00", ""} << "";
            // Where none is allowed, a text that cannot be read as a date clears the picker
            // instead of keeping the date before it.
            row("none allowed, no date") << 0 << 1 << QStringList{"2015-03-08", "31/12/2015"} << "";
            row("none allowed, date again") << 0 << 1 << QStringList{"", "2016-01-02 03:04:05"}
                                             << "2016-01-02";
            // Emptied (a new record), a picker that cannot show none shows the moment, never the
            // date it showed before ("now").
            row("no none, empty shows the moment") << 1 << 0 << QStringList{"2015-03-08 10:20:00", ""}
                                                    << "now";
            // The counterpart where none is not allowed: the impossible date is ignored and the
            // earlier one stays.
            row("no none, 30 February keeps") << 0 << 0 << QStringList{"2015-03-08", "2015-02-30"}
                                               << "2015-03-08";
        }
    }
    void dateTime()
    {
        QFETCH(QString, locale);
        QFETCH(int, format);
        QFETCH(int, allowEmpty);
        QFETCH(QStringList, values);
        QFETCH(QString, answer);
        // Set before the panel is built, so that the picker is created under this locale.
        QLocale::setDefault(QLocale(locale));
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        root->Children.push_back(design::DateTime(QStringLiteral("D"), format, allowEmpty));
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        auto *picker = panel.control<CDateTimeCtrlCh>(QStringLiteral("D"));
        QVERIFY(picker);
        // The box for "none" exists exactly when the design allows an empty date.
        QCOMPARE(picker->NoneBox() != nullptr, allowEmpty != 0);
        for (const QString &value : values)
            panel.setValue(QStringLiteral("D"), value);
        // The moment cannot be written into a table, so just the date part is compared, with a
        // day's tolerance for a midnight passing between the two readings.
        if (answer == u"now") {
            const QDate shown = QDate::fromString(panel.value(QStringLiteral("D")).left(10), Qt::ISODate);
            QVERIFY2(qAbs(shown.daysTo(QDate::currentDate())) <= 1, qPrintable(panel.value(QStringLiteral("D"))));
            return;
        }
        QCOMPARE(panel.value(QStringLiteral("D")), answer);
        if (!answer.isEmpty())
            QCOMPARE(picker->text(), answer);
    }

    void dropDown_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("defaultOption");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("options");
        const QStringList sexes{"男", "女"};
        const QStringList countries{"China", "Japan"};
        // The number after "@" counts from zero, so "@1" picks the second option, "女". In the next
        // row "@x" holds no number and falls back to the first option.
        QTest::newRow("default @1") << "男;女" << 1 << "@1" << false << QStringList{} << "女" << sexes;
        QTest::newRow("default @ not a number") << "男;女" << 1 << "@x" << false << QStringList{}
                                                << "男" << sexes;
        // The match by prefix ignores case: "ja" finds "Japan".
        QTest::newRow("default by prefix") << "China;Japan" << 1 << "ja" << false << QStringList{}
                                           << "Japan" << countries;
        // Style 1 is the plain list and style 0 the editable one. The plain list takes a value
        // that equals an option, while the editable one also completes a beginning, so "Ch"
        // becomes "China", and keeps unknown text as typed.
        QTest::newRow("list: equal selects") << "男;女" << 1 << "" << false << QStringList{"女"} << "女"
                                             << sexes;
        // A value that is no option (empty: a new record) selects none: the list never shows the
        // choice of the value before.
        QTest::newRow("list: other selects none") << "男;女" << 1 << "" << false
                                                  << QStringList{"女", "X"} << "" << sexes;
        QTest::newRow("list: empty selects none") << "男;女" << 1 << "" << false
                                                  << QStringList{"女", ""} << "" << sexes;
        QTest::newRow("editable: prefix selects") << "China;Japan" << 0 << "" << false
                                                  << QStringList{"Ch"} << "China" << countries;
        QTest::newRow("editable: unknown is typed") << "China;Japan" << 0 << "@0" << false
                                                    << QStringList{"Zzz"} << "Zzz" << countries;
        QTest::newRow("editable: unknown after a pick") << "China;Japan" << 0 << "" << true
                                                        << QStringList{"Zzz"} << "Zzz" << countries;
        QTest::newRow("editable: a pick") << "China;Japan" << 0 << "" << true << QStringList{}
                                          << "China" << countries;
        QTest::newRow("editable: empty empties") << "China;Japan" << 0 << "@0" << false
                                                 << QStringList{""} << "" << countries;
        // "2.5" is no option and stays as typed text, but it is shown, and so read back, with the
        // two decimals set in init().
        QTest::newRow("editable: shown number") << "a" << 0 << "" << false << QStringList{"2.5"}
                                                << "2.50" << QStringList{"a"};
        // Neither the empty part in the middle nor the one after the last ";" becomes an item, and
        // without a default nothing is selected.
        QTest::newRow("empty items skipped") << "a;b;;c;" << 1 << "" << false << QStringList{} << ""
                                             << QStringList{"a", "b", "c"};
    }
    void dropDown()
    {
        QFETCH(QString, source);
        QFETCH(int, style);
        QFETCH(QString, defaultOption);
        QFETCH(bool, picked);
        QFETCH(QStringList, values);
        QFETCH(QString, answer);
        QFETCH(QStringList, options);
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        root->Children.push_back(design::DropDown(QStringLiteral("L"), source, style, defaultOption));
        HostedPanel panel(*db, HostedPanel::Sheet, *root);
        auto *list = panel.control<CListBoxCh>(QStringLiteral("L"));
        QVERIFY(list);
        QCOMPARE(list->isEditable(), style == 0);
        // The pick comes before the values are set, so the rows with both show that a later
        // unknown value replaces the picked one.
        if (picked) // the user picks the first item with the arrow key
            QTest::keyClick(list, Qt::Key_Down);
        for (const QString &value : values)
            panel.setValue(QStringLiteral("L"), value);
        QCOMPARE(panel.value(QStringLiteral("L")), answer);
        // The items are read after the values were set, which also proves that text typed into the
        // editable list is not added to its options.
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        QCOMPARE(shown, options);
    }

    // Starts from a list without options, where the required control has to fail validation, then
    // fills it by message, selects and empties it again.
    void dropDownRequiredAndLists()
    {
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        auto required = design::DropDown(QStringLiteral("城市"), "", 1);
        required->Ext1 = 0;
        root->Children.push_back(std::move(required));
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        QString answer;
        panel.send(MT_VALIDATE, QStringLiteral("城市"), QString(), &answer);
        QCOMPARE(answer, QStringLiteral("0"));
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("城市不能为空")});
        QCOMPARE(prompt->boxes.first().caption, QStringLiteral("警告"));

        auto *list = panel.control<CListBoxCh>(QStringLiteral("城市"));
        panel.send(MT_FILL_LIST, QStringLiteral("城市"),
                   QStringLiteral("<Contents><ITEM>北京</ITEM><ITEM>上海</ITEM></Contents>"));
        QCOMPARE(list->count(), 2);
        // Filling selects nothing by itself; the control stays empty until a value is set.
        QCOMPARE(list->currentIndex(), -1);
        panel.setValue(QStringLiteral("城市"), QStringLiteral("上海"));
        panel.send(MT_VALIDATE, QStringLiteral("城市"), QString(), &answer);
        QCOMPARE(answer, QStringLiteral("1"));
        panel.send(MT_FILL_LIST, QStringLiteral("城市"), QString());
        QCOMPARE(list->count(), 0);
        // The selected "上海" goes with its item, so no value outlives the list it came from.
        QCOMPARE(panel.value(QStringLiteral("城市")), QString());
    }

    // Statements take their "?name" values from other controls, as SQL literals.
    void listsFromStatements()
    {
        // The log has to exist before the panel, because the checked lists run their statements
        // while the panel is being built and those are counted below.
        std::unique_ptr<QueryLog> log = std::make_unique<QueryLog>(db->gateway());
        QVERIFY(db->execute(QStringLiteral("create table Pet(Owner varchar(20), Name varchar(20))")));
        // Doubled quotes are SQL's way to write one quote, so the stored owners are O'Brien, Ann
        // and x' or '1'='1. The last reads like a piece of SQL on purpose: it tells a value passed
        // as a literal from one pasted into the statement.
        QVERIFY(db->execute(QStringLiteral(
            "insert into Pet values('O''Brien','Rex'),('O''Brien','Tom'),('Ann','Kit'),('x'' or ''1''=''1','Bad')")));
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        auto owner = design::Control(3, QStringLiteral("owner"), QRect(10, 10, 80, 20));
        owner->Str2 = QStringLiteral("O'Brien");
        root->Children.push_back(std::move(owner));
        root->Children.push_back(design::Control(3, QStringLiteral("blank"), QRect(100, 10, 80, 20)));
        // This list writes its parameter between quotes and the next one writes it bare; both must
        // give the same names, so the substitution has to cope with quotes that are already there.
        root->Children.push_back(design::CheckList(
            QStringLiteral("Pets"), "select Name from Pet where Owner='?owner' order by Name",
            QRect(10, 40, 120, 80)));
        root->Children.push_back(design::CheckList(
            QStringLiteral("Bare"), "select Name from Pet where Owner=?owner order by Name",
            QRect(140, 40, 120, 80)));
        root->Children.push_back(design::CheckList(
            QStringLiteral("Blank"), "select Name from Pet where Owner=?blank or ?blank='' order by Name",
            QRect(270, 40, 120, 80)));
        root->Children.push_back(design::DropDown(
            QStringLiteral("Drop"), "select Name from Pet where Owner=?owner order by Name", 1, "@1",
            QRect(10, 130, 120, 20)));
        HostedPanel panel(*db, HostedPanel::Sheet, *root);
        auto *pets = panel.control<CCheckListBoxCh>(QStringLiteral("Pets"));
        auto *bare = panel.control<CCheckListBoxCh>(QStringLiteral("Bare"));
        auto *blank = panel.control<CCheckListBoxCh>(QStringLiteral("Blank"));
        auto *drop = panel.control<CListBoxCh>(QStringLiteral("Drop"));
        QVERIFY(pets && bare && blank && drop);
        // The checked lists ran their statements at creation, except the one whose parameter was
        // answered empty; the drop-down waits for a refresh.
        QCOMPARE(pets->Options(), (QStringList{"Rex", "Tom"}));
        QCOMPARE(bare->Options(), (QStringList{"Rex", "Tom"}));
        QVERIFY(blank->Options().isEmpty());
        QCOMPARE(drop->count(), 0);
        // Counts the logged statements that contain the given text.
        const auto ran = [&](const QString &part) {
            int n = 0;
            for (const QueryLog::Query &q : QueryLog::queries())
                n += q.sql.contains(part) ? 1 : 0;
            return n;
        };
        // Neither the raw parameter nor an empty literal in its place reached the database: the
        // statement was held back, not run with an empty result.
        QCOMPARE(ran(QStringLiteral("?blank")) + ran(QStringLiteral("Owner=''")), 0);
        QCOMPARE(panel.send(MT_REFRESH_OPTIONS, QStringLiteral("Drop")), 1);
        // The refresh fills the list with Rex and Tom and applies the default "@1", which is the
        // second of them.
        QCOMPARE(panel.value(QStringLiteral("Drop")), QStringLiteral("Tom"));

        // At a refresh an empty answer goes in as an empty text.
        panel.send(MT_REFRESH, QStringLiteral("Blank"));
        // With the empty text put in, the condition reads Owner='' or ''='', which holds for every
        // row, so the four names come back in order.
        QCOMPARE(blank->Options(), (QStringList{"Bad", "Kit", "Rex", "Tom"}));
        panel.setValue(QStringLiteral("owner"), QStringLiteral("x' or '1'='1"));
        panel.send(MT_REFRESH, QStringLiteral("Pets"));
        panel.send(MT_REFRESH, QStringLiteral("Bare"));
        // Only the row whose owner is exactly that text matches. Had its quotes ended the literal,
        // the condition would have held for every row and listed all four names.
        QCOMPARE(pets->Options(), QStringList{"Bad"});
        QCOMPARE(bare->Options(), QStringList{"Bad"});
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // Takes one list through values, select all and none, unknown parts and refilling. The steps
    // share the list's state, and several of them check that something left by the step before is
    // gone.
    void checkedList()
    {
        auto root = design::Window(QStringLiteral("W"), 400, 300);
        root->Children.push_back(design::CheckList(QStringLiteral("C"), "P;Q;R"));
        root->Children.push_back(design::CheckList(QStringLiteral("Empty"), "", QRect(10, 100, 80, 80)));
        HostedPanel panel(*db, HostedPanel::Popup, *root);
        const QString c = QStringLiteral("C");
        panel.setValue(c, QStringLiteral("Q;R"));
        QCOMPARE(panel.value(c), QStringLiteral("Q;R"));
        // Exactly the value given is ticked: the ticks of the value before go.
        panel.setValue(c, QStringLiteral("P"));
        QCOMPARE(panel.value(c), QStringLiteral("P"));
        panel.setValue(c, QStringLiteral("P;R"));
        QCOMPARE(panel.value(c), QStringLiteral("P;R"));
        panel.setValue(c, QString());
        QCOMPARE(panel.value(c), QString());
        panel.send(MT_SELECT_ALL, c);
        QCOMPARE(panel.value(c), QStringLiteral("P;Q;R"));
        panel.send(MT_SELECT_NONE, c);
        QCOMPARE(panel.value(c), QString());
        // A part no option is stays: shown ticked after the options, given back.
        panel.setValue(c, QStringLiteral("X;R"));
        // Ticks are read from top to bottom, not in the order they were given: the unknown X
        // stands after the options, so "X;R" comes back as "R;X".
        QCOMPARE(panel.value(c), QStringLiteral("R;X"));
        QCOMPARE(panel.control<CCheckListBoxCh>(c)->Options(), (QStringList{"P", "Q", "R", "X"}));
        panel.setValue(c, QStringLiteral("Q"));
        // The extra item lasts only as long as the value names it; the next value without X takes
        // it off the list.
        QCOMPARE(panel.control<CCheckListBoxCh>(c)->Options(), (QStringList{"P", "Q", "R"}));
        // X is put back first, so that the refill has both an extra item and a tick to remove:
        // afterwards the list holds A and B alone and the value is empty.
        panel.setValue(c, QStringLiteral("X;R"));
        panel.send(MT_FILL_LIST, c, QStringLiteral("<Contents><ITEM>A</ITEM><ITEM>B</ITEM></Contents>"));
        QCOMPARE(panel.control<CCheckListBoxCh>(c)->Options(), (QStringList{"A", "B"}));
        QCOMPARE(panel.value(c), QString());
        panel.send(MT_FILL_LIST, c, QString());
        QVERIFY(panel.control<CCheckListBoxCh>(c)->Options().isEmpty());
        // Selecting all in a list without options still counts as handled and answers 1, though
        // there is nothing to tick.
        QCOMPARE(panel.send(MT_SELECT_ALL, QStringLiteral("Empty")), 1);
        QCOMPARE(panel.value(QStringLiteral("Empty")), QString());
    }
};

QTEST_MAIN(TestChoiceControls)
#include "tst_choicecontrols.moc"
