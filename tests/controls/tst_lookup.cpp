// The assisted-input lookup of an edit in real panels over a real SQLite system database: pages of
// the lookup query, the parameters of the window asked once and the search text on every query
// (as a literal), the row taken into the window's controls by OK, by a double click and by the
// unique automatic replacement, and the cell formats.
#include "controls/CEditCh.h"
#include "controls/CEditListCtrl.h"
#include "controls/CWordShift.h"
#include "foundation/ProcessFacts.h"
#include "tests/common/DesignBuilder.h"
#include "tests/panel/HostedPanel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

// Opens the lookup of edit E1 as a user would and follows it from the statement sent to the values
// written back into the window. startLookup sets the edit's text, sends the assist command and
// returns the lookup window kept by the panel. The tests then page, query or confirm in it and
// compare the grid, the logged statements and the target controls. The log and the prompts are
// shared state, so tests that judge single statements clear the log first.
Q_DECLARE_METATYPE(HostedPanel::Host)

namespace {

// The two references are filled differently. ?Type stands bare and becomes a quoted literal, 'A',
// while ?E1 sits inside a quoted pattern and only its text is inserted. CODE is renamed to E1, so
// the result has a column with the edit's own name.
const QString kLookupSql = QStringLiteral(
    "select CODE as E1,NAME,DEPT from Staff where KIND=?Type and CODE like '%?E1%' order by ID");

std::unique_ptr<CDlgFile1> staffWindow(int mode, const QString &sql = kLookupSql)
{
    auto root = design::Window(QStringLiteral("W"), 600, 400);
    auto edit = design::Control(3, QStringLiteral("E1"), QRect(10, 10, 120, 22));
    edit->Str6 = sql;
    edit->Str7 = QStringLiteral("E1;FULLNAME");
    // Pairs that link the window's controls with the query's columns. The last pair matches
    // neither a control nor a column, and taking a row must still fill NAME and DEPT.
    edit->Str8 = QStringLiteral("NAME=NAME;DEPT=DEPT;MISSING=NOFIELD");
    edit->Str9 = QStringLiteral("<Contents><ITEM WIDTH=\"0\">E1</ITEM>"
                                "<ITEM WIDTH=\"120\">NAME</ITEM></Contents>");
    // Selects automatic replacement: with 1 a single row equal to the typed text is taken without
    // showing the window, with 0 the window is shown.
    edit->Ext1 = mode;
    root->Children.push_back(std::move(edit));
    for (const char *name : {"Type", "NAME", "DEPT"})
        root->Children.push_back(
            design::Control(3, QString::fromLatin1(name), QRect(140, 10, 120, 22)));
    return root;
}

// Counts the MT_SET_VALUE commands the panel's window receives.
class SetValueCounter : public QObject {
public:
    int count = 0;
    // Only watches: returning false lets every event go on to the window, so counting does not
    // alter what is tested. Events that are not window messages give a null pointer and are passed
    // over.
    bool eventFilter(QObject *, QEvent *e) override
    {
        platform::WindowMessage *m = platform::asWindowMessage(e);
        if (m && m->message() == WM_DATACHANGE && int(m->wParam) == MT_SET_VALUE)
            ++count;
        return false;
    }
};

} // namespace

class TestLookup : public QObject, public PanelCase {
    Q_OBJECT

    std::unique_ptr<QueryLog> log;

    // Starts the edit's lookup with its text, as Enter after typing does.
    CWordShift *startLookup(HostedPanel &panel, const QString &text)
    {
        // The lookup window is returned even when it stayed hidden, after an automatic replacement
        // or an incomplete query, so callers test isVisible separately. Null means there is no
        // edit or no lookup window.
        auto *edit = panel.control<CEditCh>(QStringLiteral("E1"));
        if (!edit)
            return nullptr;
        edit->setText(text);
        panel.send(MT_ASSIST_INPUT, QStringLiteral("E1"));
        return qobject_cast<CWordShift *>(panel.panel().LookupWindow.data());
    }

    static QStringList column(CWordShift *lookup, int c)
    {
        // Reads the rows of the page on show, not all records found.
        QStringList texts;
        for (int r = 0; r < lookup->List()->rowCount(); ++r)
            texts << lookup->List()->item(r, c)->text();
        return texts;
    }

private slots:
    void init()
    {
        QVERIFY(startCase());
        QVERIFY(db->execute(QStringLiteral(
            "create table Staff(ID int, KIND varchar(2), CODE varchar(10), NAME varchar(20), "
            "DEPT varchar(20))")));
        // The codes are padded to two digits, C01 to C45, which fixes the match counts used below:
        // "C0" finds 9 rows, "C1" finds 10 and "45" finds one. DEPT is the remainder by 3, so row
        // 9 has D0.
        for (int i = 1; i <= 45; ++i)
            QVERIFY(db->execute(QStringLiteral("insert into Staff values(%1,'A','C%2','N%2','D%3')")
                                    .arg(i)
                                    .arg(i, 2, 10, QLatin1Char('0'))
                                    .arg(i % 3)));
        // Kind B has just two rows, so a lookup that reads Type again is easily told from one that
        // kept A.
        QVERIFY(db->execute(QStringLiteral("insert into Staff values(46,'B','O''B','B1','DB'),"
                                           "(47,'B','C99','B2','DB')")));
        log = std::make_unique<QueryLog>(db->gateway());
    }
    void cleanup()
    {
        // The log was created on the database's gateway, so it is released before the case is
        // finished.
        log.reset();
        finishCase();
    }

    void pagesAndParameters_data()
    {
        QTest::addColumn<HostedPanel::Host>("host");
        QTest::newRow("tab") << HostedPanel::Sheet;
        QTest::newRow("pop-up") << HostedPanel::Popup;
    }
    void pagesAndParameters()
    {
        QFETCH(HostedPanel::Host, host);
        HostedPanel panel(*db, host, *staffWindow(0));
        QVERIFY(panel.isValid());
        panel.setValue(QStringLiteral("Type"), QStringLiteral("A"));
        QueryLog::queries().clear();
        CWordShift *lookup = startLookup(panel, QString());
        QVERIFY(lookup);
        QVERIFY(lookup->isVisible());
        QCOMPARE(lookup->RecordCount(), 45);
        QCOMPARE(lookup->PageCount(), 3);
        QCOMPARE(lookup->List()->rowCount(), 20);
        // "E1;FULLNAME" shows E1 and NAME (a part of FULLNAME), not DEPT; a width of 0 gives 80.
        QCOMPARE(lookup->List()->columnCount(), 2);
        QCOMPARE(lookup->List()->GetColumnText(1), QStringLiteral("NAME"));
        QCOMPARE(lookup->List()->columnWidth(0), 80);
        QCOMPARE(lookup->List()->columnWidth(1), 120);
        QCOMPARE(QueryLog::queries().last().sql,
                 QStringLiteral("select CODE as E1,NAME,DEPT from Staff where KIND='A' and CODE "
                                "like '%%' order by ID"));

        // The window's value was asked once: the pages keep it.
        panel.setValue(QStringLiteral("Type"), QStringLiteral("B"));
        // Type now says B, but the pages still come from kind A: the last one holds rows 41 to 45.
        // Had the window been asked again, only the two B rows would be left.
        lookup->OnLastPage();
        QCOMPARE(lookup->CurrentPage(), 3);
        QCOMPARE(column(lookup, 0), (QStringList{"C41", "C42", "C43", "C44", "C45"}));
        lookup->OnPreviousPage();
        QCOMPARE(lookup->CurrentPage(), 2);
        QCOMPARE(lookup->List()->item(0, 0)->text(), QStringLiteral("C21"));
        // Typed text counts after a query (a page puts the last query's text back); the search
        // text is a literal in the statement.
        lookup->SearchBox()->setText(QStringLiteral("4"));
        lookup->OnNextPage();
        QCOMPARE(lookup->RecordCount(), 45);
        QCOMPARE(lookup->SearchBox()->text(), QString());
        lookup->SearchBox()->setText(QStringLiteral("4"));
        lookup->OnQuery();
        // The ten codes containing a 4 are C04, C14, C24, C34 and C40 to C45. A new query also
        // starts again at page 1.
        QCOMPARE(lookup->RecordCount(), 10);
        QCOMPARE(lookup->CurrentPage(), 1);
        lookup->SearchBox()->setText(QStringLiteral("x' or '1'='1"));
        lookup->OnQuery();
        QCOMPARE(lookup->RecordCount(), 0);
        // Each apostrophe typed is doubled, so the whole text stays inside the pattern and matches
        // nothing instead of adding a condition that is always true.
        QVERIFY(QueryLog::queries().last().sql.contains(QStringLiteral("like '%x'' or ''1''=''1%'")));
        // A search text holding "?" is a value, not a parameter left open.
        lookup->SearchBox()->setText(QStringLiteral("?"));
        lookup->OnQuery();
        QCOMPARE(lookup->RecordCount(), 0);
        QVERIFY(mainWindow->debugTexts.isEmpty());

        // The next lookup of the window reuses its window and asks the window again.
        QCOMPARE(startLookup(panel, QStringLiteral("O'B")), lookup);
        // One row proves that Type was read again: O'B exists only in kind B, so the old value A
        // would have found none.
        QCOMPARE(lookup->RecordCount(), 1);
        QCOMPARE(column(lookup, 1), QStringList{"B1"});
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    void okTakesTheMarkedRow()
    {
        SetValueCounter counter;
        HostedPanel panel(*db, HostedPanel::Popup, *staffWindow(0), 7, &counter);
        panel.setValue(QStringLiteral("Type"), QStringLiteral("A"));
        panel.setValue(QStringLiteral("NAME"), QStringLiteral("keep"));
        CWordShift *lookup = startLookup(panel, QStringLiteral("C0"));
        QVERIFY(lookup);
        // "C0" matches C01 to C09, a single page, so its last row is the ninth and supplies N09
        // and D0 further down.
        QCOMPARE(lookup->RecordCount(), 9);
        QueryLog::queries().clear();
        counter.count = 0;
        // The lookup put a new search text into its box: the first OK queries again.
        QTest::keyClick(lookup->SearchBox(), Qt::Key_Return);
        QCOMPARE(QueryLog::queries().size(), 1);
        QVERIFY(lookup->isVisible());
        // Then OK wants a marked row.
        QTest::keyClick(lookup->SearchBox(), Qt::Key_Return);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("请选择要辅助录入的行")});
        QVERIFY(lookup->isVisible());
        QCOMPARE(counter.count, 0);
        // End marks the last row of the page, Up leaves the mark, Enter takes it.
        lookup->List()->setFocus();
        lookup->List()->selectRow(0);
        QTest::keyClick(lookup->List(), Qt::Key_End);
        QTest::keyClick(lookup->List(), Qt::Key_Up);
        QTest::keyClick(lookup->List(), Qt::Key_Return);
        QCOMPARE(counter.count, 1);
        QVERIFY(!lookup->isVisible());
        QCOMPARE(panel.value(QStringLiteral("NAME")), QStringLiteral("N09"));
        QCOMPARE(panel.value(QStringLiteral("DEPT")), QStringLiteral("D0"));

        // A plain double click on a row takes it once.
        QVERIFY(startLookup(panel, QStringLiteral("C0")));
        // Uses up the first OK, which only queries, so that the double click afterwards meets a
        // settled list.
        QTest::keyClick(lookup->SearchBox(), Qt::Key_Return);
        counter.count = 0;
        QWidget *cells = lookup->List()->viewport();
        const QPoint third = lookup->List()->visualItemRect(lookup->List()->item(2, 0)).center();
        // A real double click arrives as a click followed by the double click event. Both are
        // sent, and the row may still be taken only once.
        QTest::mouseClick(cells, Qt::LeftButton, {}, third);
        QTest::mouseDClick(cells, Qt::LeftButton, {}, third);
        QCOMPARE(counter.count, 1);
        QCOMPARE(panel.value(QStringLiteral("NAME")), QStringLiteral("N03"));
        QVERIFY(!lookup->isVisible());
    }

    void uniqueAutomaticReplacement_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("one row, equal") << 1 << QStringLiteral("C07") << true;
        // One row is found, C45, but the typed text is only a part of its code, so the choice is
        // left to the user. "C1" in the next row finds ten rows, C10 to C19.
        QTest::newRow("one row, part of it") << 1 << QStringLiteral("45") << false;
        QTest::newRow("several rows") << 1 << QStringLiteral("C1") << false;
        QTest::newRow("no replacement mode") << 0 << QStringLiteral("C07") << false;
    }
    void uniqueAutomaticReplacement()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        HostedPanel panel(*db, HostedPanel::Sheet, *staffWindow(mode));
        panel.setValue(QStringLiteral("Type"), QStringLiteral("A"));
        CWordShift *lookup = startLookup(panel, text);
        QVERIFY(lookup);
        // A row that was taken leaves the lookup window hidden, and in every other case it must be
        // on show with NAME still empty.
        QCOMPARE(!lookup->isVisible(), taken);
        QCOMPARE(panel.value(QStringLiteral("NAME")), taken ? QStringLiteral("N07") : QString());
        QVERIFY(prompt->boxes.isEmpty());
    }

    void parameterLeftOpen()
    {
        HostedPanel panel(*db, HostedPanel::Sheet,
                          *staffWindow(0, QStringLiteral("select CODE as E1 from Staff where ID=? ")));
        QueryLog::queries().clear();
        CWordShift *lookup = startLookup(panel, QString());
        QVERIFY(lookup);
        QVERIFY(!lookup->isVisible());
        // The "?" has no name after it, so nothing can fill it. The statement is not sent, the
        // window stays hidden, and the reason goes to the debug text rather than to a message box.
        QVERIFY(QueryLog::queries().isEmpty());
        QCOMPARE(mainWindow->debugTexts,
                 QStringList{QStringLiteral("参数不全:select CODE as E1 from Staff where ID=? ")});
    }

    void cellFormats_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("numeric") << 131 << 3 << QString() << "3.14159" << "3.142";
        // A column precision of 0 falls back to the configured SoftPrecision, 2 in this test, so
        // "2" becomes "2.00". The row above has its own precision of 3 and rounds 3.14159 to
        // 3.142.
        QTest::newRow("double, configured decimals") << 5 << 0 << QString() << "2" << "2.00";
        QTest::newRow("date and time") << 135 << 0 << "日期时间" << "2024-03-05 10:20:30"
                                       << "2024-03-05 10:20:30";
        QTest::newRow("time") << 135 << 0 << "时间" << "2024-03-05 10:20:30" << "10:20:30";
        // Without a format name only the date part is shown. An empty value stays empty, and a
        // text that is not a date is shown unchanged.
        QTest::newRow("date") << 7 << 0 << QString() << "2024-03-05 10:20:30" << "2024-03-05";
        QTest::newRow("empty date") << 7 << 0 << QString() << QString() << QString();
        QTest::newRow("not a date") << 135 << 0 << QString() << "soon" << "soon";
        // Precision applies to number columns only: a text column with precision 2 keeps all its
        // digits.
        QTest::newRow("text") << 202 << 2 << QString() << "3.14159" << "3.14159";
    }
    void cellFormats()
    {
        QFETCH(int, type);
        QFETCH(int, precision);
        QFETCH(QString, dateFormat);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // A process-wide setting, given its value before the call because FormatLookupCell
        // receives only the column and the text.
        g_process.SoftPrecision = 2;
        LookupColumn column{QStringLiteral("F"), type, 80, precision, dateFormat};
        QCOMPARE(FormatLookupCell(column, value), shown);
    }
};

QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
