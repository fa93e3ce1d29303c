// The HTML page and progress bar property dialogs on the canvas: what OK writes into their slots
// (hidden flags included), Cancel leaving the record as it was, the page chosen with "..." kept
// relative only when it lies inside the program folder, and the progress bar's control fields
// re-selected from the stored names.
#include "controls/CEditListCtrl.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CHtmlProperty.h"
#include "designer/CProgressProperty.h"
#include "data/ObjectArchive.h"
#include "designer/records/DesignRecord.h"
#include "foundation/ProcessFacts.h"
#include "foundation/XmlItems.h"
#include "tests/common/TempHome.h"
#include "tests/designer/CanvasFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace canvas;

namespace {

std::unique_ptr<CDlgFile1> recordOf(QWidget *control)
{
    auto r = std::make_unique<CDlgFile1>();
    r->Kind = GetControlKind(control);
    SaveDesignSlots(control, *r);
    return r;
}

template <class W>
W *child(QObject *dialog, const char *id)
{
    return dialog->findChild<W *>(QString::fromLatin1(id));
}

int pressButton(QObject *dialog, const char *id)
{
    child<QPushButton>(dialog, id)->click();
    return qobject_cast<QDialog *>(dialog)->result();
}

QStringList comboItems(QObject *dialog, const char *id)
{
    auto *combo = child<QComboBox>(dialog, id);
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

class TestHtmlProgressProperty : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    TempHome home;
    QString savedProgramDir;

    void open()
    {
        f = std::make_unique<Fixture>();
        auto root = design::Window(QStringLiteral("W"), 700, 500);
        auto html = design::Control(CK_OBJECTHTML, QStringLiteral("Html1"), QRect(10, 10, 200, 150));
        html->Str2 = QStringLiteral("http://host/a.html");
        html->Str3 = design::BehaviourList(
            {{{{"ACCEPT", "Edt"}, {"SENDCON", "1"}, {"MESSAGETYPE", "22"}, {"MESSAGEPAR", "?x"},
               {"EXPRESSIONPAR", "old"}},
              "?x>0"}});
        html->Ext1 = 1;
        root->Children.push_back(std::move(html));
        auto progress = design::Control(CK_PROGRESS, QStringLiteral("Prog1"), QRect(10, 200, 300, 20));
        progress->Str2 = QStringLiteral("Vanished");
        progress->Str4 = QStringLiteral("Edt");
        progress->Str13 = QStringLiteral("Drop");
        progress->Str14 = QStringLiteral("Lb");
        progress->Str3 = QStringLiteral("select count(*) as Count from T");
        root->Children.push_back(std::move(progress));
        root->Children.push_back(design::Label(QStringLiteral("Lbl"), QRect(300, 10, 50, 20)));
        root->Children.push_back(design::Control(CK_EDIT, QStringLiteral("Edt"), QRect(300, 40, 50, 20)));
        root->Children.push_back(design::DropDown(QStringLiteral("Drop"), QStringLiteral("a;b"), 0,
                                                  QString(), QRect(300, 70, 80, 20)));
        root->Children.push_back(design::Grid(QStringLiteral("G"), 0, QRect(300, 300, 100, 100)));
        QVERIFY(f->open(5, *root));
    }
    void runOn(const QString &name, const std::function<int(QObject *)> &script)
    {
        f->view->SelectedControl = f->named(name);
        f->prompt.dialogs.enqueue(script);
        f->view->OnControlProperties();
    }

private slots:
    void initTestCase()
    {
        savedProgramDir = g_process.ProgramDir;
        g_process.ProgramDir = home.path();
    }
    void cleanupTestCase() { g_process.ProgramDir = savedProgramDir; }
    void cleanup() { f.reset(); }

    // OK writes name, page, scroll bars, the hidden flag and the message list with EXPRESSIONPAR
    // emptied on every row.
    void htmlOkWritesTheSlots()
    {
        open();
        QStringList openedRow;
        bool scrollOpened = false;
        runOn(QStringLiteral("Html1"), [&](QObject *d) {
            auto *dialog = qobject_cast<CHtmlProperty *>(d);
            openedRow = dialog->Messages()->Row(0);
            scrollOpened = child<QCheckBox>(d, CHtmlProperty::ScrollBarsId)->isChecked();
            child<QLineEdit>(d, CHtmlProperty::NameId)->setText(QStringLiteral("Page"));
            child<QLineEdit>(d, CHtmlProperty::FileId)->setText(QStringLiteral("\\web\\index.html"));
            child<QCheckBox>(d, CHtmlProperty::ScrollBarsId)->setChecked(false);
            child<QCheckBox>(d, CHtmlProperty::HiddenId)->setChecked(true);
            dialog->Messages()->AppendRow({"Lbl", "0", "22", "v", ""});
            return pressButton(d, "1");
        });
        QCOMPARE(openedRow, (QStringList{"Edt", "1", "22", "?x", "?x>0"}));
        QVERIFY(scrollOpened);
        QCOMPARE(f->view->Modified, 1);
        // The canvas lists follow the name the dialog gave.
        const auto r = recordOf(f->named(QStringLiteral("Page")));
        QCOMPARE(r->Str1, QStringLiteral("Page"));
        QCOMPARE(r->Str2, QStringLiteral("\\web\\index.html"));
        QCOMPARE(r->Ext1, 0);
        QCOMPARE(r->Ext2, 1);
        QList<XmlItem> items;
        QVERIFY(ReadXmlItems(r->Str3, &items));
        QCOMPARE(items.size(), 2);
        for (const XmlItem &item : std::as_const(items)) {
            QVERIFY(item.attributes.hasAttribute(QStringLiteral("EXPRESSIONPAR")));
            QCOMPARE(item.attribute(QStringLiteral("EXPRESSIONPAR")), QString());
        }
        QCOMPARE(items[0].text, QStringLiteral("?x>0"));
        QCOMPARE(items[1].attribute(QStringLiteral("ACCEPT")), QStringLiteral("Lbl"));
    }

    // "..." keeps a page inside the program folder relative to it, with backslashes; a page
    // anywhere else, also in a folder whose path merely begins with the program folder's, keeps
    // its full path. Cancel then drops the choice and leaves the record as it was.
    void browsedPage_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("below the program folder") << "HOME/sub/page.html" << "\\sub\\page.html";
        QTest::newRow("elsewhere") << "/srv/pages/page.html" << "/srv/pages/page.html";
        QTest::newRow("beside it, same prefix") << "HOME2/page.html" << "HOME2/page.html";
    }
    void browsedPage()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        chosen.replace(QStringLiteral("HOME"), home.path());
        stored.replace(QStringLiteral("HOME"), home.path());
        open();
        QWidget *html = f->named(QStringLiteral("Html1"));
        const QByteArray before = ObjectToBytes(*recordOf(html));
        QString shown;
        f->prompt.fileNames.enqueue(chosen);
        runOn(QStringLiteral("Html1"), [&](QObject *d) {
            pressButton(d, CHtmlProperty::BrowseId);
            shown = child<QLineEdit>(d, CHtmlProperty::FileId)->text();
            return pressButton(d, "2");
        });
        QCOMPARE(shown, stored);
        QCOMPARE(ObjectToBytes(*recordOf(html)), before);
        QCOMPARE(f->view->Modified, 0);

        f->prompt.fileNames.enqueue(chosen);
        runOn(QStringLiteral("Html1"), [&](QObject *d) {
            pressButton(d, CHtmlProperty::BrowseId);
            return pressButton(d, "1");
        });
        QCOMPARE(recordOf(html)->Str2, stored);
    }

    // The control fields list an empty item and the window's labels, edits and drop-down lists,
    // sorted; stored names are re-selected exactly or by prefix, a vanished one selects nothing.
    // OK writes every field, the statements and the hidden flag.
    void progressOkWritesTheSlots()
    {
        open();
        QStringList items, opened;
        runOn(QStringLiteral("Prog1"), [&](QObject *d) {
            items = comboItems(d, "RangeCtrl");
            for (const char *id : CProgressProperty::ControlIds)
                opened << QStringLiteral("%1=%2").arg(QString::fromLatin1(id),
                                                       child<QComboBox>(d, id)->currentText());
            child<QLineEdit>(d, "Name")->setText(QStringLiteral("Batch"));
            child<QCheckBox>(d, "Hidden")->setChecked(true);
            child<QComboBox>(d, "TipCtrl")->setCurrentText(QStringLiteral("Lbl"));
            int n = 0;
            for (const char *id : CProgressProperty::StatementIds)
                child<QPlainTextEdit>(d, id)->setPlainText(QStringLiteral("sql %1").arg(++n));
            return pressButton(d, "1");
        });
        QCOMPARE(items, (QStringList{"", "Drop", "Edt", "Lbl"}));
        QCOMPARE(opened, (QStringList{"RangeCtrl=", "ProgressCtrl=Edt", "SuccessCountCtrl=Drop",
                                      "FailureCountCtrl=Lbl", "TipCtrl="}));
        const auto r = recordOf(f->named(QStringLiteral("Batch")));
        // Statements in the dialog's order: prepare, range, page, item, success, failure, tip,
        // finish.
        QCOMPARE((QStringList{r->Str1, r->Str2, r->Str4, r->Str6, r->Str13, r->Str14}),
                 (QStringList{"Batch", "", "Edt", "Lbl", "Drop", "Lbl"}));
        QCOMPARE((QStringList{r->Str12, r->Str3, r->Str7, r->Str8, r->Str9, r->Str10, r->Str5, r->Str11}),
                 (QStringList{"sql 1", "sql 2", "sql 3", "sql 4", "sql 5", "sql 6", "sql 7", "sql 8"}));
        QCOMPARE(r->Ext1, 1);
    }

    void progressCancelKeepsTheRecord()
    {
        open();
        QWidget *progress = f->named(QStringLiteral("Prog1"));
        const QByteArray before = ObjectToBytes(*recordOf(progress));
        runOn(QStringLiteral("Prog1"), [&](QObject *d) {
            child<QLineEdit>(d, "Name")->setText(QStringLiteral("Other"));
            child<QPlainTextEdit>(d, "RangeSql")->setPlainText(QStringLiteral("x"));
            return pressButton(d, "2");
        });
        QCOMPARE(ObjectToBytes(*recordOf(progress)), before);
        QCOMPARE(f->view->Modified, 0);
    }
};

QTEST_MAIN(TestHtmlProgressProperty)
#include "tst_htmlprogressproperty.moc"
