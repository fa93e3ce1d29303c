// The pre-check and calculation entry editors as the behaviour lists open them on a row: the
// pre-check editor's refusals (an empty prompt text first), its round trip through the list with
// moment 9 stored, the calculation editor's result control chosen by exact name from the canvas's
// control list, its token list following the engine, "<<", and "测试" on the formula as it stands.
#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CFieldCal.h"
#include "designer/CJSSQL.h"
#include "designer/CSqlVerifyDlg.h"
#include "controls/CEditListCtrl.h"
#include "foundation/XmlItems.h"
#include "tests/designer/CanvasFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>

using namespace canvas;

namespace {

template <class T> T *child(QObject *dialog, const char *id)
{
    T *found = dialog->findChild<T *>(QString::fromLatin1(id));
    if (!found)
        qWarning("no control %s", id);
    return found;
}

void click(QObject *dialog, const char *id)
{
    child<QPushButton>(dialog, id)->click();
}

QStringList comboItems(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList listItems(QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

void selectToken(QObject *dialog, const QString &token)
{
    auto *tokens = child<QListWidget>(dialog, "1000");
    const QList<QListWidgetItem *> found = tokens->findItems(token, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    tokens->setCurrentItem(found.first());
}

const QStringList kNewVerifyRow{"", "", "-1", "-1", "", "-1"};

} // namespace

class TestCheckEditors : public QObject {
    Q_OBJECT

    // One canvas for the suite: window W with edits Edit10 and Edit1 (in that order, so that a
    // prefix search would take Edit10 for Edit1) and a label L.
    std::unique_ptr<Fixture> f;

    bool editCalc(QStringList *cells, std::function<int(CFieldCal *)> script)
    {
        f->prompt.dialogs.enqueue([script](QObject *object) {
            return script(qobject_cast<CFieldCal *>(object));
        });
        return EditCalcRow(nullptr, f->view.get(), cells);
    }

private slots:
    void initTestCase()
    {
        auto root = design::Window(QStringLiteral("W"), 600, 400);
        root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("Edit10"), QRect(10, 10, 80, 22)));
        root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("Edit1"), QRect(10, 40, 80, 22)));
        root->Children.push_back(design::Label(QStringLiteral("L"), QRect(10, 70, 80, 20)));
        f = std::make_unique<Fixture>();
        QVERIFY(f->open(7, *root));
    }
    void cleanupTestCase() { f.reset(); }
    void init()
    {
        f->prompt.boxes.clear();
        f->prompt.dialogs.clear();
    }

    // The pre-check editor opens a new row with the moment 按钮点击后 and nothing else chosen; on
    // OK it refuses the first missing field in a box without caption and stays open. The prompt
    // text is looked at first, so a check without one is refused as such even when nothing else
    // is filled in.
    void verifyRefusals_data()
    {
        QTest::addColumn<QStringList>("texts"); // name, statement, prompt text
        QTest::addColumn<int>("chosen");        // lists chosen: moment, engine, type, condition
        QTest::addColumn<QString>("refusal");
        QTest::newRow("nothing filled") << QStringList{"", "", ""} << 0 << "提示内容不能为空";
        QTest::newRow("all but the prompt") << QStringList{"n", "1", ""} << 4 << "提示内容不能为空";
        QTest::newRow("no name") << QStringList{"", "1", "p"} << 4 << "验证名称不能为空";
        QTest::newRow("no statement") << QStringList{"n", "", "p"} << 4 << "验证命令不能为空";
        QTest::newRow("no moment") << QStringList{"n", "1", "p"} << 0 << "触发时刻没有选择";
        QTest::newRow("no engine") << QStringList{"n", "1", "p"} << 1 << "执行引擎没有选择";
        QTest::newRow("no prompt type") << QStringList{"n", "1", "p"} << 2 << "提示类型没有选择";
        QTest::newRow("no prompt condition") << QStringList{"n", "1", "p"} << 3 << "提示条件没有选择";
    }
    void verifyRefusals()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, chosen);
        QFETCH(QString, refusal);
        QStringList opened;
        bool stayedOpen = false;
        f->prompt.dialogs.enqueue([&](QObject *d) {
            for (const char *id : {"1002", "1003", "1004", "1005"})
                opened << QString::number(child<QComboBox>(d, id)->currentIndex());
            child<QLineEdit>(d, "1010")->setText(texts[0]);
            child<QPlainTextEdit>(d, "1011")->setPlainText(texts[1]);
            child<QPlainTextEdit>(d, "1013")->setPlainText(texts[2]);
            const int choice[] = {5, 1, 0, 2};
            int i = 0;
            for (const char *id : {"1002", "1003", "1004", "1005"}) {
                child<QComboBox>(d, id)->setCurrentIndex(i < chosen ? choice[i] : -1);
                ++i;
            }
            click(d, "1");
            stayedOpen = qobject_cast<QDialog *>(d)->result() != QDialog::Accepted;
            click(d, "2");
            return qobject_cast<QDialog *>(d)->result();
        });
        QStringList cells = kNewVerifyRow;
        QVERIFY(!EditVerifyRow(nullptr, nullptr, &cells));
        QCOMPARE(opened, (QStringList{"5", "-1", "-1", "-1"}));
        QVERIFY(stayedOpen);
        QCOMPARE(f->prompt.texts(), QStringList{refusal});
        QCOMPARE(f->prompt.boxes.first().caption, QString());
        QCOMPARE(cells, kNewVerifyRow);
    }

    // Through the pre-check list: editing a stored row shows its cells (codes as list selections,
    // the moment 按钮点击后 whatever is stored) and writes the edited ones back; adding appends a
    // row; both are stored at moment 9 even though 保存前 was picked.
    void verifyRowsThroughList()
    {
        BehaviourListPanel panel(BehaviourKind::VerifyList, QStringLiteral("1001"),
                                 {QStringLiteral("1002"), QStringLiteral("增加")},
                                 {QStringLiteral("1003"), QStringLiteral("修改")},
                                 {QStringLiteral("1004"), QStringLiteral("删除")});
        AttachEntryEditor(&panel, f->view.get());
        panel.Load(design::BehaviourList({{{{"NAME", "n"}, {"TIME", "1"}, {"TIPTYPE", "1"},
                                            {"TIPCONDITION", "3"}, {"TIPCONTENTS", "t"},
                                            {"ENGINE", "1"}},
                                           "select 1"}}));
        QStringList shown;
        f->prompt.dialogs.enqueue([&](QObject *d) {
            shown << child<QLineEdit>(d, "1010")->text()
                  << child<QPlainTextEdit>(d, "1011")->toPlainText()
                  << child<QComboBox>(d, "1002")->currentText()
                  << child<QComboBox>(d, "1003")->currentText()
                  << child<QComboBox>(d, "1004")->currentText()
                  << child<QComboBox>(d, "1005")->currentText()
                  << child<QPlainTextEdit>(d, "1013")->toPlainText();
            child<QComboBox>(d, "1002")->setCurrentIndex(1);
            child<QComboBox>(d, "1004")->setCurrentIndex(0);
            child<QPlainTextEdit>(d, "1013")->setPlainText(QStringLiteral("继续吗?"));
            click(d, "1");
            return qobject_cast<QDialog *>(d)->result();
        });
        panel.List()->setCurrentCell(0, 0);
        panel.OnEdit();
        QCOMPARE(shown, (QStringList{"n", "select 1", "按钮点击后", "SQL", "确定", "无记录时提示", "t"}));
        QCOMPARE(panel.Row(0), (QStringList{"n", "select 1", "0", "3", "继续吗?", "1"}));

        f->prompt.dialogs.enqueue([&](QObject *d) {
            child<QLineEdit>(d, "1010")->setText(QStringLiteral("m"));
            child<QPlainTextEdit>(d, "1011")->setPlainText(QStringLiteral("?Edit1>0"));
            child<QPlainTextEdit>(d, "1013")->setPlainText(QStringLiteral("为零"));
            child<QComboBox>(d, "1002")->setCurrentIndex(1);
            child<QComboBox>(d, "1003")->setCurrentIndex(0);
            child<QComboBox>(d, "1004")->setCurrentIndex(1);
            child<QComboBox>(d, "1005")->setCurrentIndex(0);
            click(d, "1");
            return qobject_cast<QDialog *>(d)->result();
        });
        panel.OnAdd();
        QVERIFY(f->prompt.boxes.isEmpty());
        QList<XmlItem> items;
        QVERIFY(ReadXmlItems(panel.Text(), &items));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1].text, QStringLiteral("?Edit1>0"));
        QCOMPARE(items[1].attribute(QStringLiteral("NAME")), QStringLiteral("m"));
        QCOMPARE(items[1].attribute(QStringLiteral("TIPTYPE")), QStringLiteral("1"));
        QCOMPARE(items[1].attribute(QStringLiteral("TIPCONDITION")), QStringLiteral("0"));
        QCOMPARE(items[1].attribute(QStringLiteral("ENGINE")), QStringLiteral("0"));
        for (const XmlItem &item : items)
            QCOMPARE(item.attribute(QStringLiteral("TIME")), QStringLiteral("9"));
    }

    // The result list offers every control of the canvas, the window's own entry first; the stored
    // result is selected only by its exact name. A result that matches no control opens unselected,
    // text typed into the combo does not count, and OK refuses the row until a control is chosen.
    void calcResultByExactName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened");
        QTest::newRow("exact, a longer name listed first") << "Edit1" << "Edit1";
        QTest::newRow("vanished control") << "Edit2" << "";
        QTest::newRow("prefix of a control") << "Edit" << "";
    }
    void calcResultByExactName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        QStringList items;
        QString openedText;
        QStringList refusals;
        QStringList cells{"c", stored, "0", "?Edit10+1"};
        const bool confirmed = editCalc(&cells, [&](CFieldCal *d) {
            auto *result = child<QComboBox>(d, "1002");
            items = comboItems(result);
            openedText = result->currentIndex() >= 0 ? result->currentText() : QString();
            if (!opened.isEmpty()) {
                click(d, "1");
                return d->result();
            }
            click(d, "1");
            result->setEditText(QStringLiteral("Edit1"));
            click(d, "1");
            refusals = f->prompt.texts();
            result->setCurrentIndex(result->findText(QStringLiteral("L")));
            click(d, "1");
            return d->result();
        });
        QVERIFY(confirmed);
        QCOMPARE(items, Names(f->view->ControlList));
        QCOMPARE(items.first(), QStringLiteral("W"));
        QCOMPARE(openedText, opened);
        if (opened.isEmpty()) {
            QCOMPARE(refusals, (QStringList{"结果控件不能为空", "结果控件不能为空"}));
            QCOMPARE(f->prompt.boxes.first().caption, QString());
        }
        QCOMPARE(cells, (QStringList{"c", opened.isEmpty() ? "L" : opened, "0", "?Edit10+1"}));
    }

    // OK refuses in order: name, formula, result control, engine.
    void calcRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("nothing") << "" << "" << "" << -1 << "名称不能为空";
        QTest::newRow("no formula") << "c" << "" << "L" << 0 << "计算公式不能为空";
        QTest::newRow("no result") << "c" << "1" << "" << 0 << "结果控件不能为空";
        QTest::newRow("no engine") << "c" << "1" << "L" << -1 << "执行引擎未选";
    }
    void calcRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, formula);
        QFETCH(QString, result);
        QFETCH(int, engine);
        QFETCH(QString, refusal);
        QStringList cells{name, result, QString::number(engine), formula};
        const QStringList before = cells;
        QVERIFY(!editCalc(&cells, [](CFieldCal *d) {
            click(d, "1");
            const int afterOk = d->result();
            click(d, "2");
            return afterOk == QDialog::Accepted ? afterOk : d->result();
        }));
        QCOMPARE(f->prompt.texts(), QStringList{refusal});
        QCOMPARE(cells, before);
    }

    // The token list follows the engine: the two user built-ins for JavaScript and SQL, the twelve
    // custom tokens for 自定义 and back; a selected token shows its help, which an engine change
    // leaves standing. "<<" without a token changes nothing; with one it replaces the formula's
    // selection.
    void calcTokensAndInsert()
    {
        QStringList cells{"c", "Edit1", "0", "aXb"};
        QStringList atJs, atCustom, atSql, atNone;
        QString helpBuiltIn, helpAfterSwap, helpCustom, formulaUntouched, formulaInserted;
        editCalc(&cells, [&](CFieldCal *d) {
            auto *tokens = child<QListWidget>(d, "1000");
            auto *engine = child<QComboBox>(d, "1003");
            auto *help = child<QLabel>(d, "1073");
            auto *formula = child<QPlainTextEdit>(d, "1011");
            atJs = listItems(tokens);
            selectToken(d, QStringLiteral("UserName()"));
            helpBuiltIn = help->text();
            engine->setCurrentIndex(2);
            atCustom = listItems(tokens);
            helpAfterSwap = help->text();
            // No token selected after the swap.
            click(d, "1001");
            formulaUntouched = formula->toPlainText();
            selectToken(d, QStringLiteral("$0^"));
            helpCustom = help->text();
            engine->setCurrentIndex(1);
            atSql = listItems(tokens);
            selectToken(d, QStringLiteral("GroupName()"));
            QTextCursor cursor(formula->document());
            cursor.setPosition(1);
            cursor.setPosition(2, QTextCursor::KeepAnchor);
            formula->setTextCursor(cursor);
            click(d, "1001");
            formulaInserted = formula->toPlainText();
            engine->setCurrentIndex(-1);
            atNone = listItems(tokens);
            click(d, "2");
            return d->result();
        });
        QCOMPARE(atJs, (QStringList{"UserName()", "GroupName()"}));
        QCOMPARE(atSql, atJs);
        QCOMPARE(atCustom.size(), 12);
        QCOMPARE(atCustom.first(), QStringLiteral("$^"));
        QCOMPARE(atCustom.last(), QStringLiteral("@^nullfalse"));
        QVERIFY(!atCustom.contains(QStringLiteral("UserName()")));
        QVERIFY(atNone.isEmpty());
        QCOMPARE(helpBuiltIn, QStringLiteral("获取当前用户名称"));
        QCOMPARE(helpAfterSwap, helpBuiltIn);
        QCOMPARE(helpCustom, QStringLiteral("数字字段转货币大写(不包括'元整'后缀)"));
        QCOMPARE(formulaUntouched, QStringLiteral("aXb"));
        QCOMPARE(formulaInserted, QStringLiteral("aGroupName()b"));
    }

    // "测试" without an engine asks for one; with one it opens the test window on the formula as
    // it stands in the edit, not yet confirmed, and the engine's name.
    void testButtonTakesTheFormulaAsItStands()
    {
        QStringList cells{"c", "Edit1", "-1", "1"};
        int testWindows = 0;
        bool testWindowKind = false;
        QString tested, engine;
        QStringList params;
        const bool confirmed = editCalc(&cells, [&](CFieldCal *d) {
            click(d, "1004");
            f->prompt.dialogs.enqueue([&](QObject *w) {
                ++testWindows;
                testWindowKind = qobject_cast<CJSSQL *>(w) != nullptr;
                tested = child<QPlainTextEdit>(w, "1019")->toPlainText();
                engine = child<QLineEdit>(w, "1003")->text();
                auto *list = child<QTableWidget>(w, "1000");
                for (int row = 0; row < list->rowCount(); ++row)
                    params << list->item(row, 0)->text();
                return 0;
            });
            child<QComboBox>(d, "1003")->setCurrentIndex(1);
            child<QPlainTextEdit>(d, "1011")->setPlainText(QStringLiteral("select ?ab+?a from t"));
            click(d, "1004");
            click(d, "2");
            return d->result();
        });
        QVERIFY(!confirmed);
        QCOMPARE(f->prompt.texts(), QStringList{"请选择执行引擎"});
        QCOMPARE(f->prompt.boxes.first().caption, QStringLiteral("提示"));
        QCOMPARE(testWindows, 1);
        QVERIFY(testWindowKind);
        QCOMPARE(tested, QStringLiteral("select ?ab+?a from t"));
        QCOMPARE(engine, QStringLiteral("SQL"));
        QCOMPARE(params, (QStringList{"ab", "a"}));
        QCOMPARE(cells, (QStringList{"c", "Edit1", "-1", "1"}));
    }
};

QTEST_MAIN(TestCheckEditors)
#include "tst_checkeditors.moc"
