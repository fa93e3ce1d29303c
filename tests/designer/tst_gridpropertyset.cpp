// The grid's property sheet and its base settings page on a real system database: the field
// lists of the grid's statement, the key join, the window and display choices, the refusals
// that leave the grid as it was, a failed field query that keeps the stored settings, the
// property command, and a renamed grid whose rules follow it at the next save.
#include "controls/CCoolTabCtrl.h"
#include "data/ObjectArchive.h"
#include "designer/CGridBaseSet.h"
#include "designer/CGridModifySet.h"
#include "designer/CGridSection.h"
#include "designer/DesignerCommands.h"
#include "controls/CEditListCtrl.h"
#include "tests/designer/GridSheetFixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace gridsheet;

namespace {

QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QStringList column(const CEditListCtrl *list, int col)
{
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r)
        texts << list->GetCellText(r, col);
    return texts;
}

int count(Fixture &f, const QString &sql)
{
    CADORecordset rs(&f.db.db());
    int n = -1;
    if (rs.OpenQuery(sql))
        rs.GetFieldInt(QStringLiteral("N"), n);
    return n;
}

} // namespace

class TestGridPropertySet : public QObject {
    Q_OBJECT

private slots:
    // Opening: the fields of the statement in the key, auto-number and column lists with the
    // stored keys ("ID;;CODE": ID first, CODE third), auto-number field and column formats; the
    // data-collection windows below the window; labels, edits and drop-downs as display controls.
    void opensWithFieldsAndStoredChoices()
    {
        Fixture f;
        QVERIFY(f.open());
        auto s = f.sheet(f.grid());
        CGridBaseSet *base = s->BasePage();
        const QStringList fields = {QString(), "ID", "CODE", "NAME", "QTY"};
        QCOMPARE(items(combo(base, "1027")), fields);
        QCOMPARE(combo(base, "1027")->currentText(), QStringLiteral("ID"));
        QCOMPARE(combo(base, "1028")->currentIndex(), 0);
        QCOMPARE(combo(base, "1029")->currentText(), QStringLiteral("CODE"));
        QCOMPARE(combo(base, "1030")->currentIndex(), -1);
        QCOMPARE(items(combo(base, "1032")), (QStringList{QString(), "编辑窗-101", "新增窗-102"}));
        QCOMPARE(combo(base, "1032")->currentText(), QStringLiteral("编辑窗-101"));
        QCOMPARE(combo(base, "1038")->currentIndex(), -1);
        QCOMPARE(items(combo(base, "1033")), (QStringList{QString(), "L1", "E1"}));
        QCOMPARE(combo(s->ModifyPage(), "1028")->currentText(), QStringLiteral("CODE"));
        const CEditListCtrl *formats = s->SectionPage()->FormatList();
        QCOMPARE(column(formats, 0), (QStringList{"ID", "CODE", "NAME", "QTY"}));
        QCOMPARE(column(formats, 1), (QStringList{"", "", "", "60"}));
        QCOMPARE(column(formats, 2), (QStringList{"", "", "", "2"}));
        QCOMPARE(s->Strip()->geometry(), QRect(5, 5, 650, 430));
        QCOMPARE(s->Strip()->PageCount(), 4);
        QCOMPARE(s->Strip()->GetPageTitle(3), QStringLiteral("增删改"));
    }

    // OK writes every base setting into the slots the design record stores them in; "ID;;CODE"
    // applied unchanged stores only ID.
    void okWritesBaseSlots()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        auto s = f.sheet(g);
        CGridBaseSet *base = s->BasePage();
        child<QLineEdit>(base, CGridBaseSet::kNameEdit)->setText(QStringLiteral("明细"));
        child<QPlainTextEdit>(base, CGridBaseSet::kSqlEdit)->setPlainText(QStringLiteral("select ID,CODE from T"));
        child<QLineEdit>(base, CGridBaseSet::kTableEdit)->setText(QStringLiteral("T2"));
        child<QLineEdit>(base, CGridBaseSet::kSumEdit)->setText(QStringLiteral("总数-QTY"));
        child<QLineEdit>(base, CGridBaseSet::kAvgEdit)->setText(QStringLiteral("平均-QTY"));
        child<QPlainTextEdit>(base, CGridBaseSet::kCountSqlEdit)->setPlainText(QStringLiteral("select count(*) as Count from T"));
        child<QSpinBox>(base, CGridBaseSet::kPageSizeEdit)->setValue(25);
        child<QCheckBox>(base, "1041")->setChecked(true);
        combo(base, "1038")->setCurrentIndex(2);
        combo(base, "1026")->setCurrentIndex(1);
        combo(base, "1033")->setCurrentIndex(1);
        combo(base, "1034")->setCurrentIndex(2);
        combo(base, "1035")->setCurrentIndex(1);
        combo(base, "1042")->setCurrentIndex(1);
        s->OnOK();
        QCOMPARE(s->result(), int(QDialog::Accepted));
        const auto r = Fixture::record(g);
        QCOMPARE(r->Str1, QStringLiteral("明细"));
        QCOMPARE(r->Str2, QStringLiteral("select ID,CODE from T"));
        QCOMPARE(r->Str3, QStringLiteral("T2"));
        QCOMPARE(r->Str4, QStringLiteral("ID"));
        QCOMPARE(r->Str7, QStringLiteral("总数-QTY"));
        QCOMPARE(r->Str8, QStringLiteral("平均-QTY"));
        QCOMPARE(r->Str10, QStringLiteral("编辑窗-101"));
        QCOMPARE(r->Str11, QStringLiteral("编辑窗-101"));
        QCOMPARE(r->Str12, QStringLiteral("L1"));
        QCOMPARE(r->Str13, QStringLiteral("E1"));
        QCOMPARE(r->Str14, QStringLiteral("L1"));
        QCOMPARE(r->Str28, QStringLiteral("新增窗-102"));
        QCOMPARE(r->Str35, QStringLiteral("select count(*) as Count from T"));
        QCOMPARE(r->Int5, 25);
        QCOMPARE(r->Int11, 1);
        QCOMPARE(r->Int12, 1);
    }

    // The key list ends at a gap or at a field chosen before.
    void keyJoin_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("joined");
        QTest::newRow("all four") << QStringList{"ID", "CODE", "NAME", "QTY"} << "ID;CODE;NAME;QTY";
        QTest::newRow("same field twice") << QStringList{"ID", "ID", "CODE", ""} << "ID";
        QTest::newRow("repeat in third") << QStringList{"ID", "CODE", "ID", "NAME"} << "ID;CODE";
        QTest::newRow("gap") << QStringList{"ID", "", "CODE", ""} << "ID";
        QTest::newRow("no first key") << QStringList{"", "CODE", "", ""} << "";
    }
    void keyJoin()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, joined);
        Fixture f;
        QVERIFY(f.open());
        auto s = f.sheet(f.grid());
        const char *ids[] = {"1027", "1028", "1029", "1030"};
        for (int i = 0; i < 4; ++i)
            combo(s->BasePage(), ids[i])->setCurrentIndex(combo(s->BasePage(), ids[i])->findText(keys.at(i)));
        s->OnOK();
        QCOMPARE(f.grid()->DataKeyField, joined);
    }

    // "编辑窗口:" without a selection keeps the stored window; the empty item clears it.
    void editWindowKeptOrCleared()
    {
        Fixture f;
        QVERIFY(f.open());
        auto s = f.sheet(f.grid());
        combo(s->BasePage(), "1032")->setCurrentIndex(-1);
        s->OnOK();
        QCOMPARE(f.grid()->DataShowDlgName, QStringLiteral("编辑窗-101"));
        auto again = f.sheet(f.grid());
        combo(again->BasePage(), "1032")->setCurrentIndex(0);
        again->OnOK();
        QCOMPARE(f.grid()->DataShowDlgName, QString());
    }

    // A refusal on any page comes before any page writes: the grid stays as it was, the sheet
    // stays open.
    void refusalLeavesGridUnchanged_data()
    {
        QTest::addColumn<QString>("emptyName");
        QTest::addColumn<QString>("emptySql");
        QTest::addColumn<bool>("detailWithoutBinding");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "x" << "" << false << "控件名称不能为空";
        QTest::newRow("no statement") << "" << "x" << false << "数据源命令不能为空";
        QTest::newRow("detail without binding") << "" << "" << true << "本表为从表,字段关联不能为空";
    }
    void refusalLeavesGridUnchanged()
    {
        QFETCH(QString, emptyName);
        QFETCH(QString, emptySql);
        QFETCH(bool, detailWithoutBinding);
        QFETCH(QString, message);
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        const QByteArray before = ObjectToBytes(*Fixture::record(g));
        auto s = f.sheet(g);
        CGridBaseSet *base = s->BasePage();
        child<QPlainTextEdit>(base, CGridBaseSet::kSqlEdit)->setPlainText(QStringLiteral("select ID from T"));
        if (!emptyName.isEmpty())
            child<QLineEdit>(base, CGridBaseSet::kNameEdit)->clear();
        if (!emptySql.isEmpty())
            child<QPlainTextEdit>(base, CGridBaseSet::kSqlEdit)->clear();
        if (detailWithoutBinding) {
            combo(s->SectionPage(), "1014")->setCurrentIndex(1);
            combo(s->SectionPage(), "1039")->setCurrentIndex(1);
            child<QPlainTextEdit>(s->SectionPage(), "1029")->clear();
        }
        s->OnOK();
        QCOMPARE(f.prompt.texts(), QStringList{message});
        QCOMPARE(f.prompt.boxes.first().caption, QString());
        QVERIFY(s->result() != QDialog::Accepted);
        QCOMPARE(ObjectToBytes(*Fixture::record(g)), before);
    }

    // A statement with parameters still lists its fields; leaving the statement box reads them
    // again and shows the stored keys where they still exist.
    void editedStatementReadsFieldsAgain()
    {
        Fixture f;
        QVERIFY(f.open());
        auto s = f.sheet(f.grid());
        CGridBaseSet *base = s->BasePage();
        combo(base, "1027")->setCurrentIndex(4); // QTY, not stored
        auto *sql = child<QPlainTextEdit>(base, CGridBaseSet::kSqlEdit);
        sql->setPlainText(QStringLiteral("select ID,QTY from T where ID=?PID and CODE='?C'"));
        QVERIFY(base->SqlChanged());
        base->OnSqlFocusLost();
        QCOMPARE(items(combo(base, "1027")), (QStringList{QString(), "ID", "QTY"}));
        QCOMPARE(combo(base, "1027")->currentText(), QStringLiteral("ID"));
        QCOMPARE(combo(base, "1029")->currentIndex(), -1); // CODE left the statement
        QCOMPARE(column(s->SectionPage()->FormatList(), 1), (QStringList{"", "60"}));
        QVERIFY(!base->SqlChanged());
    }

    // A statement whose fields cannot be read leaves empty lists; OK then keeps the stored keys,
    // auto-number field and column formats instead of wiping them.
    void failedFieldQueryKeepsStoredSettings()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        g->SQLText = QStringLiteral("select * from NOSUCH");
        const QString keys = g->DataKeyField, autoField = g->AutoField, formats = g->ShowFormat;
        auto s = f.sheet(g);
        QVERIFY(s->FieldListFailed());
        QCOMPARE(combo(s->BasePage(), "1027")->count(), 0);
        s->OnOK();
        QCOMPARE(s->result(), int(QDialog::Accepted));
        const auto r = Fixture::record(g);
        QCOMPARE(r->Str4, keys);
        QCOMPARE(r->Str5, autoField);
        QCOMPARE(r->Str27, formats);
    }

    // 属性设置 on a grid opens this sheet; Cancel leaves the design unmodified, OK marks it.
    void propertyCommandOpensTheSheet()
    {
        Fixture f;
        QVERIFY(f.open());
        f.view->SelectedControl = f.grid();
        QString shown;
        auto answer = [&](bool ok) {
            return [&shown, ok](QObject *dialog) {
                shown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->findChild<QPushButton *>(QLatin1String(ok ? "1" : "2"))->click();
                return static_cast<QDialog *>(dialog)->result();
            };
        };
        f.prompt.dialogs.enqueue(answer(false));
        f.view->OnCommand(ID_CONTROL_PROPERTIES);
        QCOMPARE(shown, QStringLiteral("CGridPropertySet"));
        QCOMPARE(f.view->Modified, 0);
        f.prompt.dialogs.enqueue(answer(true));
        f.view->OnCommand(ID_CONTROL_PROPERTIES);
        QCOMPARE(f.view->Modified, 1);
    }

    // A grid renamed on the base page takes its triggers, calculations and text-message rules
    // to the new name with the next save; a deleted grid's rules still go.
    void renamedGridKeepsItsRulesAtSave()
    {
        Fixture f;
        QVERIFY(f.open());
        for (const QString &sql :
             {QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(100,'G',4,'t1','update T set QTY=1')"),
              QStringLiteral("insert into SQLCal(ID,CtrlName,STime,Name,Command,Shift,Result) values(100,'G',5,'c1','select 1','A=B','Dlg0')"),
              QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(100,'G',1,'TEL','hi')"),
              QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,Name,SQLText) values(100,'D',4,'t2','select 1')")})
            QVERIFY2(f.db.execute(sql), qPrintable(sql));
        auto s = f.sheet(f.grid());
        child<QLineEdit>(s->BasePage(), CGridBaseSet::kNameEdit)->setText(QStringLiteral("G2"));
        s->OnOK();
        f.view->SelectedControl = f.grid(QStringLiteral("D"));
        f.prompt.answers.enqueue(platform::IDYES);
        f.view->OnDeleteSelected();
        QVERIFY(f.view->OnSaveDesign());
        for (const char *table : {"TheTrigger", "SQLCal", "Msg"}) {
            const QString where = QStringLiteral("select count(*) as N from %1 where ID=100 and CtrlName='%2'");
            QCOMPARE(count(f, where.arg(QLatin1String(table), QStringLiteral("G2"))), 1);
            QCOMPARE(count(f, where.arg(QLatin1String(table), QStringLiteral("G"))), 0);
        }
        QCOMPARE(count(f, QStringLiteral("select count(*) as N from TheTrigger where CtrlName='D'")), 0);
        QCOMPARE(count(f, QStringLiteral("select count(*) as N from SQLCal where Name='c1' and Shift='A=B' and Result='Dlg0'")), 1);
    }
};

QTEST_MAIN(TestGridPropertySet)
#include "tst_gridpropertyset.moc"
