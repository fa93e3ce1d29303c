// Triggers and SQL calculations of a designed window's controls: the rows the store writes at
// once through the data service (refusals before anything is sent, a second rule under a taken
// name or moment refused with a reason, names with quotes), and the two entry dialogs.
#include "controls/CEditListCtrl.h"
#include "designer/CSqlCalDlg.h"
#include "designer/CTriggerDlg.h"
#include "designer/TriggerStore.h"
#include "tests/common/DesignRightSession.h"
#include "tests/designer/CanvasFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Gives the first field of the first row as a number, or -1 when the query fails or has no row, so
// a broken query cannot pass for a table with 0 rows.
int count(DesignDatabase &db, const QString &sql)
{
    CADORecordset rs(&db.db());
    if (!rs.OpenQuery(sql) || rs.IsEOF())
        return -1;
    QString text;
    rs.GetFieldStringAt(0, text);
    return text.toInt();
}

// A cell without an item is read as an empty string, so the result has one entry per row and can
// be compared with a whole expected column.
QStringList column(const QTableWidget *list, int col)
{
    QStringList out;
    for (int row = 0; row < list->rowCount(); ++row)
        out << (list->item(row, col) ? list->item(row, col)->text() : QString());
    return out;
}

} // namespace

// The tests that need a database create their own, so window id 7 and names such as t1 can be used
// again from one test to the next.
class TestTriggerStore : public QObject {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session

private slots:
    // Nothing is sent without window id, control or moment; an empty name is allowed.
    void triggerRowsNeedIdControlAndMoment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("result");
        // Moment 0 is a real choice. The check has to be for empty text, since treating the number
        // 0 as missing would refuse this row.
        QTest::newRow("moment 0 sends") << "7" << "Grid1" << "0" << 1;
        QTest::newRow("empty moment") << "7" << "Grid1" << "" << 0;
        QTest::newRow("empty control") << "7" << "" << "0" << 0;
        QTest::newRow("empty window") << "" << "Grid1" << "0" << 0;
    }
    void triggerRowsNeedIdControlAndMoment()
    {
        QFETCH(QString, id);
        QFETCH(QString, control);
        QFETCH(QString, moment);
        QFETCH(int, result);
        DesignDatabase db;
        QVERIFY(db.isValid());
        // The first argument picks the action: 1 inserts, 2 updates, 0 deletes. The table starts
        // empty, so one expected number serves both as the return value and as the row count.
        QCOMPARE(SaveTriggerItem(1, id, control, QString(), moment, QStringLiteral("select 1")), result);
        QCOMPARE(count(db, QStringLiteral("select count(*) from TheTrigger")), result);
    }

    // Insert, update by name, load with a quoted control name, delete by moment alone.
    void triggerLifecycle()
    {
        DesignDatabase db;
        ScriptedPrompt prompt;
        QVERIFY(db.isValid());
        // The apostrophe would end an SQL text literal early if it were not escaped, so insert,
        // update, load and delete all run with it here.
        const QString control = QStringLiteral("O'Brien");
        QCOMPARE(SaveTriggerItem(1, "7", control, "t1", "0", "update T set QTY=1"), 1);
        QCOMPARE(SaveTriggerItem(1, "7", control, "t2", "4", "update T set QTY=2"), 1);
        QCOMPARE(SaveTriggerItem(2, "7", control, "t2", "4", "update T set QTY=3"), 1);
        // No rule has this name, so the update changes nothing and reports 0. The check on the
        // prompt at the end of the test shows that this raises no box.
        QCOMPARE(SaveTriggerItem(2, "7", control, "none", "4", "x"), 0);

        QTableWidget list(0, 3);
        LoadControlTriggers(&list, "7", control);
        QCOMPARE(column(&list, 0), (QStringList{"t1", "t2"}));
        QCOMPARE(column(&list, 1), (QStringList{"0", "4"}));
        QCOMPARE(column(&list, 2), (QStringList{"update T set QTY=1", "update T set QTY=3"}));

        // Name and statement are empty here: control and moment 0 are enough to pick out t1, and
        // t2 at moment 4 stays.
        QCOMPARE(SaveTriggerItem(0, "7", control, QString(), "0", QString()), 1);
        LoadControlTriggers(&list, "7", control);
        QCOMPARE(column(&list, 0), QStringList{"t2"});
        // Another control's list stays empty; a list without a control name is left alone.
        LoadControlTriggers(&list, "7", "Other");
        QCOMPARE(list.rowCount(), 0);
        // The row is put in by hand because the list is already empty. Without it, a load that
        // cleared the list would look the same as one that left it alone.
        list.setRowCount(1);
        LoadControlTriggers(&list, "7", QString());
        QCOMPARE(list.rowCount(), 1);
        QVERIFY(prompt.boxes.isEmpty());
    }

    // A second rule under a taken name would make updates ambiguous, one at a taken moment breaks
    // the table's key: both are refused before sending, with a box saying why.
    void secondRuleRefused_data()
    {
        QTest::addColumn<bool>("calculation");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("reason");
        // Each row clashes with the first rule in one way. Here t1 is taken but moment 3 is free,
        // while t9 at moment 0 has a free name and a taken moment, so the reason shows which check
        // refused it.
        QTest::newRow("trigger name") << false << "t1" << "3" << "已有名为";
        QTest::newRow("trigger moment") << false << "t9" << "0" << "此触发时刻";
        QTest::newRow("calculation name") << true << "t1" << "7" << "已有名为";
        QTest::newRow("calculation moment") << true << "t9" << "5" << "此触发时刻";
    }
    void secondRuleRefused()
    {
        QFETCH(bool, calculation);
        QFETCH(QString, name);
        QFETCH(QString, moment);
        QFETCH(QString, reason);
        DesignDatabase db;
        ScriptedPrompt prompt;
        QVERIFY(db.isValid());
        // Puts both kinds of rule on the same control behind one call, so that name and moment are
        // the two things that differ between the first save and the second.
        auto save = [&](const QString &n, const QString &m) {
            return calculation ? SaveSqlCalItem(1, "7", "Grid1", n, m, "select 1", "A=B", "Dlg")
                               : SaveTriggerItem(1, "7", "Grid1", n, m, "select 1");
        };
        // The first rule takes moment 5 for a calculation and 0 for a trigger; the moments in the
        // data rows are chosen to match or miss these values.
        QCOMPARE(save("t1", calculation ? "5" : "0"), 1);
        QCOMPARE(save(name, moment), 0);
        // This has to come before the text is read: a failed QCOMPARE leaves the function, so
        // first() is not called on an empty list.
        QCOMPARE(prompt.boxes.size(), 1);
        QVERIFY2(prompt.texts().first().contains(reason), qPrintable(prompt.texts().first()));
        const QString table = calculation ? "SQLCal" : "TheTrigger";
        // Counted before the save on Grid2, which adds a second row to the same table.
        QCOMPARE(count(db, "select count(*) from " + table), 1);
        // The same name and moment on another control is fine.
        QCOMPARE(calculation ? SaveSqlCalItem(1, "7", "Grid2", name, moment, "s", "A=B", "Dlg")
                             : SaveTriggerItem(1, "7", "Grid2", name, moment, "s"),
                 1);
    }

    void sqlCalculationRowCarriesEveryField()
    {
        DesignDatabase db;
        QVERIFY(db.isValid());
        QCOMPARE(SaveSqlCalItem(1, "7", "Grid1", "c1", "6", "select A from T", "X=A;Y=B", "Dlg"), 1);
        CADORecordset rs(&db.db());
        // The select list follows the order of the arguments after the control name, so field i of
        // the row is compared with argument i of the save.
        QVERIFY(rs.OpenQuery("select Name,STime,Command,Shift,Result from SQLCal where ID=7"));
        QStringList values;
        for (int i = 0; i < 5; ++i) {
            QString text;
            rs.GetFieldStringAt(i, text);
            values << text;
        }
        QCOMPARE(values, (QStringList{"c1", "6", "select A from T", "X=A;Y=B", "Dlg"}));
        QCOMPARE(SaveSqlCalItem(0, "7", "Grid1", QString(), "6", QString(), QString(), QString()), 1);
        QCOMPARE(count(db, "select count(*) from SQLCal"), 0);
    }

    // The trigger dialog refuses in order, keeps a locked name, and gives back what was typed.
    void triggerDialog()
    {
        ScriptedPrompt prompt;
        bool nameEnabled = true;
        // The script is queued before DoModal because it runs while the dialog is open, and its
        // return value stands for the dialog's result.
        prompt.dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CTriggerDlg *>(object);
            auto *ok = dialog->findChild<QPushButton *>("1");
            auto *moment = dialog->findChild<QComboBox *>("1002");
            auto *statement = dialog->findChild<QPlainTextEdit *>("1011");
            nameEnabled = dialog->findChild<QLineEdit *>("1010")->isEnabled();
            // Moment 2 is still selected, so this press can fail on the statement alone. The next
            // one has a statement but no moment, and the third has both and is accepted.
            statement->clear();
            ok->click();
            statement->setPlainText("delete from T");
            moment->setCurrentIndex(-1);
            ok->click();
            moment->setCurrentIndex(7);
            ok->click();
            return dialog->result();
        });
        CTriggerDlg dialog;
        dialog.NameLocked = true;
        dialog.Name = "t1";
        dialog.Moment = 2;
        dialog.Statement = "select 1";
        QCOMPARE(dialog.DoModal(), 1);
        QVERIFY(!nameEnabled);
        QCOMPARE(prompt.texts(), (QStringList{"触发语句不能为空", "触发时刻未选"}));
        // After an accepted dialog the members hold the edited values, and Moment is the index in
        // the combo box: 2 went in, 7 came out.
        QCOMPARE(dialog.Moment, 7);
        QCOMPARE(dialog.Statement, QStringLiteral("delete from T"));

        // Drops the two boxes of the first dialog, so the comparison below sees what the second
        // one raised.
        prompt.boxes.clear();
        prompt.dialogs.enqueue([&](QObject *object) {
            object->findChild<QPushButton *>("1")->click();
            return qobject_cast<QDialog *>(object)->result();
        });
        CTriggerDlg empty;
        QCOMPARE(empty.DoModal(), 0);
        QCOMPARE(prompt.texts(), QStringList{"触发器名称不能为空"});
    }

    // Replaced fields by result control: the window offers its labels, edits, rich edits, lists
    // and dates; a grid its statement's columns. Stored pairs split at the first "=".
    void sqlCalculationDialog_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("replaced");
        // The fields come in the order the controls were added to the window. The check box C1 and
        // the grid Grid1 are left out.
        QTest::newRow("window") << "Dlg" << QStringList{"L1", "E1", "R1", "D1", "T1"};
        QTest::newRow("grid") << "Grid1" << QStringList{"ID", "CODE", "QTY"};
        QTest::newRow("check box") << "C1" << QStringList{};
    }
    void sqlCalculationDialog()
    {
        QFETCH(QString, result);
        QFETCH(QStringList, replaced);
        canvas::Fixture f;
        QVERIFY(f.db.isValid());
        QVERIFY(f.db.execute("create table T(ID integer, CODE varchar(20), QTY integer)"));
        // The two tables keep two sources of columns apart: T feeds the grid's replaced fields, T2
        // the choices for what replaces them.
        QVERIFY(f.db.execute("create table T2(A integer, B integer)"));
        auto root = design::Window("Dlg");
        root->Children.push_back(design::Label("L1"));
        root->Children.push_back(design::Control(CK_EDIT, "E1", QRect(10, 40, 60, 22)));
        root->Children.push_back(design::Control(CK_CHECK, "C1", QRect(10, 70, 60, 22)));
        root->Children.push_back(design::Control(CK_RICHEDIT, "R1", QRect(100, 10, 60, 40)));
        root->Children.push_back(design::DropDown("D1", "a;b"));
        root->Children.push_back(design::DateTime("T1"));
        auto grid = design::Grid("Grid1");
        // The statement has a parameter, ?E1, and the dialog must still be able to list its three
        // columns.
        grid->Str2 = "select ID,CODE,QTY from T where ID=?E1";
        root->Children.push_back(std::move(grid));
        QVERIFY(f.open(11, *root));

        QStringList shownReplaced, choices;
        f.prompt.dialogs.enqueue([&](QObject *object) {
            auto *list = object->findChild<CEditListCtrl *>("1000");
            shownReplaced = column(list, 0);
            if (!shownReplaced.isEmpty()) {
                // The drop-down editor exists while a cell is being edited, so the cell is opened
                // before its choices are read, and Finish ends the edit before the cell text is
                // set.
                list->OpenCellEditor(0, 1);
                if (CCellComboBox *combo = list->DropDownEditor()) {
                    for (int i = 0; i < combo->count(); ++i)
                        choices << combo->itemText(i);
                    combo->Finish();
                }
                // Empties the one pair that was loaded, so the first press is refused for want of
                // a replaced field. Setting B afterwards lets the second press through.
                list->SetCellText(QString(), 0, 1);
            }
            object->findChild<QPushButton *>("1")->click();
            if (!shownReplaced.isEmpty())
                list->SetCellText("B", 0, 1);
            object->findChild<QPushButton *>("1")->click();
            return qobject_cast<QDialog *>(object)->result();
        });
        CSqlCalDlg dialog;
        dialog.View = f.view.get();
        // Dlg itself is not a candidate, but Dlg0 is. A match by the start of the name would turn
        // the stored result Dlg into Dlg0, and the comparison of ResultCtrl would fail.
        dialog.CandidateResults = "Dlg0;Grid1;Grid10;C1";
        dialog.Name = "c1";
        dialog.Statement = "select A,B from T2";
        dialog.Moment = 6;
        dialog.ResultCtrl = result;
        // For the grid this gives "ID=a=b;Missing=X". With no replaced fields, value(0) yields an
        // empty string where first() would not be allowed. Missing names no offered field.
        dialog.Shift = QStringLiteral("%1=a=b;Missing=X").arg(replaced.value(0));
        const int ok = dialog.DoModal();
        QCOMPARE(shownReplaced, replaced);
        // A check box as result offers no fields, so both presses are refused and the dialog ends
        // with 0. Returning here also keeps first() below away from an empty list.
        if (replaced.isEmpty()) {
            QCOMPARE(ok, 0);
            QCOMPARE(f.prompt.texts().last(), QStringLiteral("替换字段未选择"));
            return;
        }
        QCOMPARE(f.prompt.texts(), QStringList{"替换字段未选择"});
        QCOMPARE(ok, 1);
        QCOMPARE(dialog.ResultCtrl, result);
        QCOMPARE(dialog.Moment, 6);
        // Rows with an empty right cell are not stored, and the pair for Missing is gone too: for
        // the window, five rows give just "L1=B".
        QCOMPARE(dialog.Shift, replaced.first() + "=B");
        // The blank first entry lets a replacement be taken back; the others are the columns of
        // the calculation's own statement.
        QCOMPARE(choices, (QStringList{QString(), "A", "B"}));
    }

    // The stored pair's right side keeps everything after the first "=".
    void storedPairSplitsAtFirstEquals()
    {
        canvas::Fixture f;
        auto root = design::Window("Dlg");
        root->Children.push_back(design::Label("L1"));
        QVERIFY(f.open(12, *root));
        QVERIFY(f.db.execute("create table T2(A integer, B integer)"));
        QString shown;
        f.prompt.dialogs.enqueue([&](QObject *object) {
            // Read before the button is pressed, so it shows how the stored text was split:
            // "L1=a=b" gives field L1 and replacement "a=b", where a split at every "=" would
            // leave "a".
            shown = object->findChild<CEditListCtrl *>("1000")->GetCellText(0, 1);
            object->findChild<QPushButton *>("1")->click();
            return qobject_cast<QDialog *>(object)->result();
        });
        CSqlCalDlg dialog;
        dialog.View = f.view.get();
        dialog.CandidateResults = "Dlg";
        dialog.Name = "c";
        dialog.Statement = "select A from T2";
        dialog.Moment = 5;
        dialog.ResultCtrl = "Dlg";
        dialog.Shift = "L1=a=b";
        QCOMPARE(dialog.DoModal(), 1);
        QCOMPARE(shown, QStringLiteral("a=b"));
        // The replacement "a=b" is not a column of the statement, which selects A, yet it is
        // accepted and joined back to the same text.
        QCOMPARE(dialog.Shift, QStringLiteral("L1=a=b"));
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated moc code is included after
// it; without that its meta-object would be missing at link time.
QTEST_MAIN(TestTriggerStore)
#include "tst_triggerstore.moc"
