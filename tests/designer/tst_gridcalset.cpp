// The related-calculation page of the grid's property sheet: triggers and SQL calculations stored
// at once under the grid's name, the flags they set at once (kept after Cancel and stored at the
// next save), the moment rule, an unnamed grid, a name with a quote, and the result controls a
// calculation of a detail grid may fill.
#include "controls/CEditListCtrl.h"
#include "data/CDlgFile1.h"
#include "data/ObjectArchive.h"
#include "designer/CGridCalSet.h"
#include "designer/CSqlCalDlg.h"
#include "designer/CTriggerDlg.h"
#include "foundation/SafeLiteral.h"
#include "tests/designer/GridSheetFixture.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace gridsheet;

namespace {

int triggerRows(Fixture &f, const QString &control)
{
    CADORecordset rs(&f.db.db());
    int n = -1;
    if (rs.OpenQuery(QStringLiteral("select count(*) as N from TheTrigger where ID=100 and CtrlName=%1")
                         .arg(SqlStringLiteral(control))))
        rs.GetFieldInt(QStringLiteral("N"), n);
    return n;
}

// Answers the next trigger editor with a name, moment and statement.
void queueTrigger(Fixture &f, const QString &name, int moment, const QString &statement)
{
    f.prompt.dialogs.enqueue([=](QObject *object) {
        auto *dialog = qobject_cast<CTriggerDlg *>(object);
        child<QLineEdit>(dialog, "1010")->setText(name);
        combo(dialog, "1002")->setCurrentIndex(moment);
        child<QPlainTextEdit>(dialog, "1011")->setPlainText(statement);
        dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
        return dialog->result();
    });
}

// The grid record inside the node's stored design.
int storedFlag(Fixture &f, const QString &grid, int CDlgFile1::*slot)
{
    CADORecordset rs(&f.db.db());
    if (!rs.OpenQuery(QStringLiteral("select ShowObject from model where ID=100")) || rs.GetRecordCount() < 1)
        return -1;
    auto object = rs.GetFieldObject(QStringLiteral("ShowObject"));
    auto *root = dynamic_cast<CDlgFile1 *>(object.get());
    if (!root)
        return -1;
    for (const auto &child : root->Children)
        if (child->Str1 == grid)
            return (*child).*slot;
    return -1;
}

} // namespace

class TestGridCalSet : public QObject {
    Q_OBJECT

private slots:
    // A trigger is stored at once and sets HasTriggers; a second one for the same moment is
    // refused and adds no row; deleting the last clears the flag. Cancel of the sheet keeps all
    // of it, the design is marked changed, and the next save stores the flag.
    void triggersStoredAtOnce()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        auto s = f.sheet(g);
        CGridCalSet *page = s->CalPage();
        queueTrigger(f, QStringLiteral("t1"), 4, QStringLiteral("update T set QTY=QTY+1"));
        page->OnAddTrigger();
        QCOMPARE(page->TriggerList()->rowCount(), 1);
        QCOMPARE(page->TriggerList()->item(0, 1)->text(), QStringLiteral("4"));
        QCOMPARE(triggerRows(f, QStringLiteral("G")), 1);
        QCOMPARE(g->HasTriggers, 1);
        queueTrigger(f, QStringLiteral("t2"), 4, QStringLiteral("select 1"));
        page->OnAddTrigger();
        QCOMPARE(page->TriggerList()->rowCount(), 1);
        QCOMPARE(triggerRows(f, QStringLiteral("G")), 1);
        s->reject();
        QCOMPARE(f.view->Modified, 1);
        QVERIFY(f.view->OnSaveDesign());
        QCOMPARE(storedFlag(f, QStringLiteral("G"), &CDlgFile1::Ext6), 1);

        auto again = f.sheet(g);
        CGridCalSet *reopened = again->CalPage();
        QCOMPARE(reopened->TriggerList()->rowCount(), 1);
        reopened->TriggerList()->setCurrentCell(0, 0);
        reopened->OnDeleteTrigger();
        QCOMPARE(triggerRows(f, QStringLiteral("G")), 0);
        again->reject();
        QCOMPARE(g->HasTriggers, 0);
        QCOMPARE(f.view->Modified, 1);
    }

    // A grid that was never named gets nothing stored.
    void unnamedGridAddsNothing()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        g->Name.clear();
        auto s = f.sheet(g);
        queueTrigger(f, QStringLiteral("t1"), 0, QStringLiteral("select 1"));
        s->CalPage()->OnAddTrigger();
        QCOMPARE(s->CalPage()->TriggerList()->rowCount(), 0);
        QCOMPARE(triggerRows(f, QString()), 0);
        QCOMPARE(g->HasTriggers, 0);
    }

    // The page lists the SQL calculations of the grid by its name, a quote in the name being a
    // value and not statement text.
    void calculationsListedByTheGridsName()
    {
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.db.execute(QStringLiteral(
            "insert into SQLCal(ID,CtrlName,STime,Name,Command,Shift,Result) "
            "values(100,'G''1',6,'c1','select 2','A=B','Dlg0')")));
        CGridCtrl *g = f.grid();
        g->Name = QStringLiteral("G'1");
        auto s = f.sheet(g);
        QTableWidget *list = s->CalPage()->SqlCalList();
        QCOMPARE(list->rowCount(), 1);
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << list->item(0, c)->text();
        QCOMPARE(cells, (QStringList{"c1", "select 2", "6", "Dlg0", "A=B"}));
        list->setCurrentCell(0, 0);
        s->CalPage()->OnDeleteSqlCal();
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(g->HasSqlCal, 0);
    }

    // An SQL calculation added through its editor is stored at once under the grid's name with
    // its moment, result control and replacements, and sets HasSqlCal; the editor is offered the
    // grid's result controls.
    void calculationAddedAtOnce()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        auto s = f.sheet(g);
        QStringList offered;
        f.prompt.dialogs.enqueue([&](QObject *object) {
            auto *dialog = qobject_cast<CSqlCalDlg *>(object);
            child<QLineEdit>(dialog, "1010")->setText(QStringLiteral("c1"));
            child<QPlainTextEdit>(dialog, "1011")->setPlainText(QStringLiteral("select QTY from T where ID=?ID"));
            combo(dialog, "1002")->setCurrentIndex(1); // 新增后
            QComboBox *result = combo(dialog, "1003");
            for (int i = 0; i < result->count(); ++i)
                offered << result->itemText(i);
            result->setCurrentIndex(result->findText(QStringLiteral("G")));
            dialog->FillReplacedFields(QStringLiteral("G"));
            auto *shift = child<CEditListCtrl>(dialog, "1000");
            for (int row = 0; row < shift->rowCount(); ++row)
                if (shift->GetCellText(row, 0) == QLatin1String("QTY"))
                    shift->SetCellText(QStringLiteral("QTY"), row, 1);
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return dialog->result();
        });
        s->CalPage()->OnAddSqlCal();
        QCOMPARE(offered, (QStringList{"Dlg0", "G"}));
        QTableWidget *list = s->CalPage()->SqlCalList();
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 2)->text(), QStringLiteral("6"));
        QCOMPARE(g->HasSqlCal, 1);
        QCOMPARE(f.view->Modified, 1);
        CADORecordset rs(&f.db.db());
        QVERIFY(rs.OpenQuery(QStringLiteral("select * from SQLCal where ID=100 and CtrlName='G'")));
        QCOMPARE(rs.GetRecordCount(), 1);
        QString shiftText, result;
        rs.GetFieldString(QStringLiteral("Shift"), shiftText);
        rs.GetFieldString(QStringLiteral("Result"), result);
        QCOMPARE(shiftText, QStringLiteral("QTY=QTY"));
        QCOMPARE(result, QStringLiteral("G"));
    }

    // Result controls: the window with a statement and the master grids; a detail grid offers
    // itself, never another detail grid.
    void resultCandidates_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("candidates");
        QTest::newRow("master") << "G" << "Dlg0;G";
        QTest::newRow("detail") << "D" << "Dlg0;G;D";
    }
    void resultCandidates()
    {
        QFETCH(QString, grid);
        QFETCH(QString, candidates);
        Fixture f;
        QVERIFY(f.open());
        auto s = f.sheet(f.grid(grid));
        QCOMPARE(s->CalPage()->CandidateResults(), candidates);
    }

    // OK always empties the two retired texts.
    void okEmptiesRetiredTexts()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        g->RetiredText1 = QStringLiteral("a");
        g->RetiredText2 = QStringLiteral("b");
        auto s = f.sheet(g);
        s->OnOK();
        QCOMPARE(g->RetiredText1 + g->RetiredText2, QString());
    }
};

QTEST_MAIN(TestGridCalSet)
#include "tst_gridcalset.moc"
