// The master/detail page of the grid's property sheet: the settings it writes into the design
// record's slots, the column format document, the message lists without EXPRESSIONPAR, the
// master choice of a detail grid and the refusals.
#include "controls/CEditListCtrl.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CGridSection.h"
#include "tests/designer/GridSheetFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

using namespace gridsheet;

class TestGridSection : public QObject {
    Q_OBJECT

private slots:
    // A master grid with an empty binding applies: role, rights, levels, the Delete key, the
    // cascade choice (kept while disabled), column formats with empty attributes written, and the
    // row-change messages as a list without EXPRESSIONPAR.
    void masterWritesItsSlots()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        auto s = f.sheet(g);
        CGridSection *page = s->SectionPage();
        QCOMPARE(combo(page, "1014")->currentIndex(), 0);
        QVERIFY(!combo(page, "1039")->isEnabled() && !combo(page, "1002")->isEnabled());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("1052"))->text(), QStringLiteral("从表绑定"));
        combo(page, "1002")->setCurrentIndex(0);
        for (const char *id : {"1041", "1042", "1043", "1044", "1054"})
            child<QCheckBox>(page, id)->setChecked(true);
        page->FormatList()->SetCellText(QStringLiteral("80"), 0, 1);
        page->FormatList()->SetCellText(QStringLiteral("日期"), 1, 3);
        page->RowChangeMessages()->AppendRow({"D", "1", "3", "?G:ID", "1>0"});
        s->OnOK();
        QCOMPARE(s->result(), int(QDialog::Accepted));
        const auto r = Fixture::record(g);
        QCOMPARE(r->Int8, 0);
        QCOMPARE(r->Str9, QString());
        QCOMPARE(r->Str15, QString());
        QCOMPARE(r->Int10, 1);
        QCOMPARE(r->Ext1 + r->Ext2 + r->Ext3 + r->Ext5, 4);
        QCOMPARE(r->Ext4, 0);
        QCOMPARE(r->Str27,
                 QStringLiteral("<ITEM><ITEM WIDTH=\"80\" PRECISION=\"\" DATEFORMAT=\"\">ID</ITEM>"
                                "<ITEM WIDTH=\"\" PRECISION=\"\" DATEFORMAT=\"日期\">CODE</ITEM>"
                                "<ITEM WIDTH=\"\" PRECISION=\"\" DATEFORMAT=\"\">NAME</ITEM>"
                                "<ITEM WIDTH=\"60\" PRECISION=\"2\" DATEFORMAT=\"\">QTY</ITEM></ITEM>"));
        QCOMPARE(r->Str33, QStringLiteral("<?xml version=\"1.0\"?><Contents><ITEM ACCEPT=\"D\" SENDCON=\"1\" MESSAGETYPE=\"3\" "
                                         "MESSAGEPAR=\"?G:ID\">1&gt;0</ITEM></Contents>\n"));
        QCOMPARE(r->Str34, QString());
    }

    // A detail grid is bound to a master: the window with a statement or a master grid, never
    // another detail grid. Without a choice it is refused; the empty item counts as a choice.
    void detailNeedsAMasterChoice_data()
    {
        QTest::addColumn<int>("master");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("none chosen") << -1 << "本表为从表,主表控件不能为空" << "G";
        QTest::newRow("empty item") << 0 << "" << "";
        QTest::newRow("the window") << 1 << "" << "Dlg0";
    }
    void detailNeedsAMasterChoice()
    {
        QFETCH(int, master);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *d = f.grid(QStringLiteral("D"));
        auto s = f.sheet(d);
        CGridSection *page = s->SectionPage();
        QComboBox *masters = combo(page, "1039");
        QCOMPARE(masters->currentText(), QStringLiteral("G"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("1052"))->text(), QStringLiteral("主从关联"));
        QCOMPARE(masters->count(), 3); // empty, Dlg0, G
        masters->setCurrentIndex(master);
        s->OnOK();
        QCOMPARE(f.prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(d->MastDataName, stored);
        QCOMPARE(d->GridType, 1);
    }

    // A grid without fields stores the column format root alone; stored messages that carried
    // EXPRESSIONPAR come back without it, the condition kept; the last row deleted empties the list.
    void noFieldsAndMessageListsWrittenBack()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        g->SQLText.clear();
        g->DblClickMessageQueue = QStringLiteral(
            "<Contents><ITEM ACCEPT=\"L1\" SENDCON=\"0\" MESSAGETYPE=\"2\" MESSAGEPAR=\"x\" "
            "EXPRESSIONPAR=\"old\">a==1</ITEM></Contents>");
        g->MessageQueue = QStringLiteral("<Contents><ITEM ACCEPT=\"D\" SENDCON=\"0\" MESSAGETYPE=\"1\" "
                                         "MESSAGEPAR=\"\"></ITEM></Contents>");
        CGridSection page;
        page.View = f.view.get();
        page.Grid = g;
        page.OnInitDialog();
        QCOMPARE(page.DoubleClickMessages()->RowCount(), 1);
        page.RowChangeMessages()->List()->setCurrentCell(0, 0);
        page.RowChangeMessages()->OnDelete();
        QCOMPARE(page.Apply(), 1);
        QCOMPARE(g->ShowFormat, QStringLiteral("<ITEM/>"));
        QCOMPARE(g->MessageQueue, QString());
        QCOMPARE(g->DblClickMessageQueue,
                 QStringLiteral("<?xml version=\"1.0\"?><Contents><ITEM ACCEPT=\"L1\" SENDCON=\"0\" MESSAGETYPE=\"2\" "
                                "MESSAGEPAR=\"x\">a==1</ITEM></Contents>\n"));
    }
};

QTEST_MAIN(TestGridSection)
#include "tst_gridsection.moc"
