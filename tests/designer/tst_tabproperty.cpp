// The tab strip's property dialog on the canvas: page operations act on the live strip at once,
// on the page at the row's position even when two pages share a title, the rows follow a page
// moved up, "应用" gives the strip the edited name, and any page operation marks the design
// modified even when the dialog is left with "退出". The save writes the pages in their order.
#include "controls/CCoolTabCtrl.h"
#include "designer/CTabCtrlProperty.h"
#include "designer/CTemplateDlg.h"
#include "tests/designer/PropertyDialogFixture.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

void answerPage(ScriptedPrompt &prompt, const QString &title, const QString &tip)
{
    props::Queue<CTemplateDlg>(prompt, [title, tip](CTemplateDlg &page) {
        page.findChild<QLineEdit *>(QStringLiteral("title"))->setText(title);
        page.findChild<QLineEdit *>(QStringLiteral("tip"))->setText(tip);
        props::Press(page, QStringLiteral("1"));
    });
}

QStringList rows(QTableWidget *pages, int column)
{
    QStringList out;
    for (int row = 0; row < pages->rowCount(); ++row)
        out << pages->item(row, column)->text();
    return out;
}

// Title and tip of each page record of the strip, in order.
QStringList pageRecords(const CDlgFile1 &strip)
{
    QStringList out;
    for (const auto &page : strip.Children) {
        if (page->Kind != CK_TABPAGE)
            return {QStringLiteral("not a page")};
        out << page->Str1 + u'/' + page->Str2;
    }
    return out;
}

} // namespace

class TestTabProperty : public QObject {
    Q_OBJECT

    std::unique_ptr<canvas::Fixture> f;
    CCoolTabCtrl *strip = nullptr;

private slots:
    // Pages "A" (a label), "A" (an edit) and "B".
    void init()
    {
        f = std::make_unique<canvas::Fixture>();
        auto root = design::Window(QStringLiteral("W"), 600, 400);
        auto tabs = design::TabStrip(QStringLiteral("T"), QRect(10, 10, 400, 250));
        tabs->Children.push_back(design::TabPage(QStringLiteral("A"), QStringLiteral("first")));
        tabs->Children.push_back(design::TabPage(QStringLiteral("A"), QStringLiteral("second")));
        tabs->Children.push_back(design::TabPage(QStringLiteral("B")));
        tabs->Children[0]->Children.push_back(design::Label(QStringLiteral("PL1")));
        tabs->Children[1]->Children.push_back(
            design::Control(CK_EDIT, QStringLiteral("PE2"), QRect(10, 10, 100, 22)));
        root->Children.push_back(std::move(tabs));
        QVERIFY(f->open(7, *root));
        strip = qobject_cast<CCoolTabCtrl *>(f->named(QStringLiteral("T")));
        QVERIFY(strip);
        QCOMPARE(strip->PageCount(), 3);
    }
    void cleanup() { f.reset(); }

    // Added, edited and moved pages are saved as kind-14 records in page order with their
    // titles and tips; the rows follow at once; "应用" writes the name.
    void pageOperationsSavedInPageOrder()
    {
        props::Queue<CTabCtrlProperty>(f->prompt, [this](CTabCtrlProperty &d) {
            auto *pages = d.findChild<QTableWidget *>(QStringLiteral("pages"));
            QCOMPARE(rows(pages, 0), (QStringList{"A", "A", "B"}));
            QCOMPARE(rows(pages, 1), (QStringList{"first", "second", ""}));
            answerPage(f->prompt, QStringLiteral("C"), QStringLiteral("c tip"));
            props::Press(d, QStringLiteral("add"));
            pages->setCurrentCell(2, 0);
            answerPage(f->prompt, QStringLiteral("B2"), QStringLiteral("b tip"));
            props::Press(d, QStringLiteral("edit"));
            pages->setCurrentCell(3, 0);
            props::Press(d, QStringLiteral("moveUp"));
            QCOMPARE(rows(pages, 0), (QStringList{"A", "A", "C", "B2"}));
            QCOMPARE(pages->currentRow(), 2);
            // The first row cannot move up.
            pages->setCurrentCell(0, 0);
            props::Press(d, QStringLiteral("moveUp"));
            QCOMPARE(strip->GetPageTitle(0), QStringLiteral("A"));
            d.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("T9"));
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, strip);
        QCOMPARE(strip->Name, QStringLiteral("T9"));
        QCOMPARE(f->view->Modified, 1);
        const auto root = props::Saved(*f);
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("T9"));
        QVERIFY(r);
        QCOMPARE(pageRecords(*r), (QStringList{"A/first", "A/second", "C/c tip", "B2/b tip"}));
        QVERIFY(props::RecordNamed(*r->Children[0], QStringLiteral("PL1")));
        QVERIFY(props::RecordNamed(*r->Children[1], QStringLiteral("PE2")));
    }

    // Of two pages titled "A", the second row edits and deletes the second page: the first keeps
    // its label; the deleted page's edit leaves the canvas list and the save.
    void secondOfTwoTitlesIsTheOneActedOn()
    {
        props::Queue<CTabCtrlProperty>(f->prompt, [this](CTabCtrlProperty &d) {
            auto *pages = d.findChild<QTableWidget *>(QStringLiteral("pages"));
            pages->setCurrentCell(1, 0);
            answerPage(f->prompt, QStringLiteral("A"), QStringLiteral("second edited"));
            props::Press(d, QStringLiteral("edit"));
            QCOMPARE(strip->GetPageTip(0), QStringLiteral("first"));
            QCOMPARE(strip->GetPageTip(1), QStringLiteral("second edited"));
            pages->setCurrentCell(1, 0);
            props::Press(d, QStringLiteral("delete"));
            QCOMPARE(rows(pages, 1), (QStringList{"first", ""}));
            props::Press(d, QStringLiteral("1"));
        });
        props::Properties(*f, strip);
        QVERIFY(f->named(QStringLiteral("PL1")));
        QVERIFY(!canvas::Names(f->view->ControlList).contains(QStringLiteral("PE2")));
        const auto root = props::Saved(*f);
        const CDlgFile1 *r = props::RecordNamed(*root, QStringLiteral("T"));
        QCOMPARE(pageRecords(*r), (QStringList{"A/first", "B/"}));
        QVERIFY(props::RecordNamed(*root, QStringLiteral("PL1")));
        QVERIFY(!props::RecordNamed(*root, QStringLiteral("PE2")));
    }

    // A page added and then "退出": the page stays, the design is modified, the name typed is
    // not written. Without a selection the buttons do nothing.
    void addedPageStaysAfterQuit()
    {
        QCOMPARE(f->view->Modified, 0);
        props::Queue<CTabCtrlProperty>(f->prompt, [this](CTabCtrlProperty &d) {
            auto *pages = d.findChild<QTableWidget *>(QStringLiteral("pages"));
            pages->setCurrentCell(-1, -1);
            for (const char *id : {"edit", "delete", "moveUp"})
                props::Press(d, QString::fromLatin1(id));
            QCOMPARE(strip->PageCount(), 3);
            QCOMPARE(f->view->Modified, 0);
            answerPage(f->prompt, QStringLiteral("N"), QString());
            props::Press(d, QStringLiteral("add"));
            d.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("X"));
            props::Press(d, QStringLiteral("2"));
        });
        props::Properties(*f, strip);
        QCOMPARE(f->view->Modified, 1);
        QCOMPARE(strip->Name, QStringLiteral("T"));
        QCOMPARE(strip->PageCount(), 4);
        const auto root = props::Saved(*f);
        QCOMPARE(pageRecords(*props::RecordNamed(*root, QStringLiteral("T"))),
                 (QStringList{"A/first", "A/second", "B/", "N/"}));
    }
};

QTEST_MAIN(TestTabProperty)
#include "tst_tabproperty.moc"
