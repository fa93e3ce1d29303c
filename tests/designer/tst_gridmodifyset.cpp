// The add/delete/modify page of the grid's property sheet and its row-operation editor: the
// auto-number field and its rule, the tips, and row operations that change the grid (and its
// stored document) at once, even when the sheet is then cancelled.
#include "designer/BehaviourListPanel.h"
#include "designer/CGridModifySet.h"
#include "designer/CGridOprateDlg.h"
#include "grid/GridRowOperation.h"
#include "tests/designer/GridSheetFixture.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace gridsheet;

namespace {

QStringList rowTexts(const QTableWidget *list, int row)
{
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c)
        cells << (list->item(row, c) ? list->item(row, c)->text() : QString());
    return cells;
}

} // namespace

class TestGridModifySet : public QObject {
    Q_OBJECT

private slots:
    // The auto-number field, its rule and the seven tips reach their slots on OK.
    void writesAutoFieldAndTips()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        auto s = f.sheet(g);
        CGridModifySet *page = s->ModifyPage();
        combo(page, "1028")->setCurrentIndex(combo(page, "1028")->findText(QStringLiteral("NAME")));
        child<QPlainTextEdit>(page, "1029")->setPlainText(QStringLiteral("N[000]"));
        const char *ids[] = {"1010", "1011", "1012", "1013", "1014", "1015", "1016"};
        for (int i = 0; i < 7; ++i)
            child<QLineEdit>(page, ids[i])->setText(QStringLiteral("tip%1").arg(i));
        s->OnOK();
        const auto r = Fixture::record(g);
        QCOMPARE(r->Str5, QStringLiteral("NAME"));
        QCOMPARE(r->Str6, QStringLiteral("N[000]"));
        // Str23/24 add, Str20/21/22 delete, Str25/26 edit.
        QCOMPARE((QStringList{r->Str23, r->Str24, r->Str20, r->Str21, r->Str22, r->Str25, r->Str26}),
                 (QStringList{"tip0", "tip1", "tip2", "tip3", "tip4", "tip5", "tip6"}));
        QCOMPARE(r->Str32, QString()); // no operations: no document
    }

    // A field chosen without a rule is refused; the empty item clears the field whatever the rule;
    // no choice keeps the stored field.
    void autoFieldNeedsARule_data()
    {
        QTest::addColumn<QString>("choice"); // "-" for no selection
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("field without rule") << "NAME" << "您设置了自动编号字段,但未设置编号规则" << "CODE";
        QTest::newRow("empty item") << "" << "" << "";
        QTest::newRow("no choice") << "-" << "" << "CODE";
    }
    void autoFieldNeedsARule()
    {
        QFETCH(QString, choice);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Fixture f;
        QVERIFY(f.open());
        auto s = f.sheet(f.grid());
        CGridModifySet *page = s->ModifyPage();
        child<QPlainTextEdit>(page, "1029")->clear();
        QComboBox *field = combo(page, "1028");
        field->setCurrentIndex(choice == QLatin1String("-") ? -1 : field->findText(choice));
        s->OnOK();
        QCOMPARE(f.prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f.grid()->AutoField, stored);
    }

    // The operation editor refuses an empty tip, then a missing icon; an empty statement is
    // accepted. The added operation is in the grid and its document at once, pre-checks stored at
    // moment 9, and stays after Cancel of the sheet with the design marked changed.
    void addedOperationStaysAfterCancel()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        auto s = f.sheet(g);
        CGridModifySet *page = s->ModifyPage();
        QStringList refusals;
        f.prompt.dialogs.enqueue([&](QObject *object) {
            auto *editor = qobject_cast<CGridOprateDlg *>(object);
            auto *ok = editor->findChild<QPushButton *>(QStringLiteral("1"));
            ok->click();
            child<QLineEdit>(editor, "1010")->setText(QStringLiteral("审核"));
            ok->click();
            refusals = f.prompt.texts();
            child<QLineEdit>(editor, "1014")->setText(QStringLiteral("CODE"));
            combo(editor, "1002")->setCurrentIndex(3);
            editor->VerifyPanel()->AppendRow({"查", "select 1", "0", "1", "确定?", "1"});
            editor->MessagePanel()->AppendRow({"D", "1", "3", "?ID"});
            ok->click();
            return editor->result();
        });
        page->OnAddOperation();
        QCOMPARE(refusals, (QStringList{"提示信息不能为空", "图标没有选择"}));
        QCOMPARE(f.prompt.boxes.at(0).caption, QStringLiteral("提示"));
        QCOMPARE(rowTexts(page->OperationList(), 0), (QStringList{"3", "审核"}));
        QCOMPARE(g->RowOperations().size(), 1);
        const QList<GridRowOperation> stored = ParseRowOperations(g->FixColOprateString);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].FIELD, QStringLiteral("CODE"));
        QCOMPARE(stored[0].SQL, QString());
        QVERIFY(stored[0].VERIFY.contains(QStringLiteral("TIME=\"9\"")));
        QCOMPARE(stored[0].MESSAGE, QStringLiteral("<?xml version=\"1.0\"?><Contents><ITEM ACCEPT=\"D\" SENDCON=\"1\" "
                                                   "MESSAGETYPE=\"3\">?ID</ITEM></Contents>\n"));
        s->reject();
        QCOMPARE(f.view->Modified, 1);
        QCOMPARE(Fixture::record(g)->Str32, g->FixColOprateString);
    }

    // Editing opens the operation's texts; deleting the last operation empties the document at
    // once.
    void editAndDeleteOperation()
    {
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        GridRowOperation op;
        op.FIELD = QStringLiteral("f");
        op.IMAGENUM = QStringLiteral("5");
        op.IMAGETIP = QStringLiteral("旧");
        op.SQL = QStringLiteral("update T set QTY=0 where ID=?ID");
        op.VERIFY = QStringLiteral("<Contents><ITEM NAME=\"n\" TIME=\"9\" TIPTYPE=\"1\" TIPCONDITION=\"0\" "
                                   "TIPCONTENTS=\"t\" ENGINE=\"0\">1</ITEM></Contents>");
        g->SetRowOperations({op});
        auto s = f.sheet(g);
        CGridModifySet *page = s->ModifyPage();
        QCOMPARE(rowTexts(page->OperationList(), 0), (QStringList{"5", "旧"}));
        QString seenSql;
        int seenIcon = -1;
        f.prompt.dialogs.enqueue([&](QObject *object) {
            auto *editor = qobject_cast<CGridOprateDlg *>(object);
            seenSql = child<QPlainTextEdit>(editor, "1011")->toPlainText();
            seenIcon = combo(editor, "1002")->currentIndex();
            child<QLineEdit>(editor, "1010")->setText(QStringLiteral("新"));
            editor->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return editor->result();
        });
        page->OperationList()->setCurrentCell(0, 0);
        page->OnEditOperation();
        QCOMPARE(seenSql, op.SQL);
        QCOMPARE(seenIcon, 5);
        QCOMPARE(ParseRowOperations(g->FixColOprateString).at(0).IMAGETIP, QStringLiteral("新"));
        // The pre-check list comes back as the list panel writes it.
        QCOMPARE(ParseRowOperations(g->FixColOprateString).at(0).VERIFY,
                 QStringLiteral("<?xml version=\"1.0\"?>") + op.VERIFY + u'\n');
        page->OperationList()->setCurrentCell(0, 0);
        page->OnDeleteOperation();
        QCOMPARE(page->OperationList()->rowCount(), 0);
        QCOMPARE(g->FixColOprateString, QString());
        QVERIFY(g->RowOperations().isEmpty());
    }

    void reopenedPageShowsWhatTheGridHolds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("tips");
        QTest::newRow("deleted") << "delete" << QStringList{"乙"};
        QTest::newRow("edited") << "edit" << QStringList{"新", "乙"};
        QTest::newRow("added") << "add" << QStringList{"甲", "乙", "丙"};
    }

    // An operation changed on the page and the sheet then cancelled: the sheet opened again lists
    // the grid's operations as they are now, and its OK writes exactly those.
    void reopenedPageShowsWhatTheGridHolds()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, tips);
        Fixture f;
        QVERIFY(f.open());
        CGridCtrl *g = f.grid();
        QList<GridRowOperation> ops(2);
        ops[0].IMAGENUM = QStringLiteral("1");
        ops[0].IMAGETIP = QStringLiteral("甲");
        ops[1].IMAGENUM = QStringLiteral("2");
        ops[1].IMAGETIP = QStringLiteral("乙");
        g->SetRowOperations(ops);
        {
            auto s = f.sheet(g);
            CGridModifySet *page = s->ModifyPage();
            f.prompt.dialogs.enqueue([&](QObject *object) {
                auto *editor = qobject_cast<CGridOprateDlg *>(object);
                child<QLineEdit>(editor, "1010")->setText(change == QLatin1String("add") ? QStringLiteral("丙")
                                                                                        : QStringLiteral("新"));
                combo(editor, "1002")->setCurrentIndex(3);
                editor->findChild<QPushButton *>(QStringLiteral("1"))->click();
                return editor->result();
            });
            page->OperationList()->setCurrentCell(0, 0);
            if (change == QLatin1String("delete"))
                page->OnDeleteOperation();
            else if (change == QLatin1String("edit"))
                page->OnEditOperation();
            else
                page->OnAddOperation();
            s->reject();
        }
        QStringList held;
        for (const GridRowOperation &op : g->RowOperations())
            held << op.IMAGETIP;
        QCOMPARE(held, tips);

        auto s = f.sheet(g);
        QTableWidget *list = s->ModifyPage()->OperationList();
        QStringList listed;
        for (int row = 0; row < list->rowCount(); ++row)
            listed << rowTexts(list, row).value(1);
        QCOMPARE(listed, tips);
        s->OnOK();
        QStringList written;
        for (const GridRowOperation &op : ParseRowOperations(Fixture::record(g)->Str32))
            written << op.IMAGETIP;
        QCOMPARE(written, tips);
        QCOMPARE(g->RowOperations().size(), tips.size());
    }
};

QTEST_MAIN(TestGridModifySet)
#include "tst_gridmodifyset.moc"
