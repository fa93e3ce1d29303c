// The module conversion on both engines through the request path and the in-process data service:
// the confirmation dialog lists the designed windows by name without reports and hands back the
// checked ids; the conversion adds the page columns where they are missing and stores each chosen
// window's page text and data-bound list, converts nothing in partial mode with no window checked,
// changes nothing when cancelled and says when the database cannot be reached.
#include "admin/core/SystemDatabase.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDbConnection.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "panel/ModelConversion.h"
#include "shell/CConDlg.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/DesignRightSession.h"
#include "tests/common/ScriptedPrompt.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The dialog's controls are found by their numeric ids, held as object names; "1000" is the list
// of windows. findChild gives null when there is no such child, and the callers below rely on it
// being there.
QListWidget *list(QObject *dialog)
{
    return dialog->findChild<QListWidget *>(QStringLiteral("1000"));
}

// "1012" is the choice the dialog starts with, giving ConvertMode 0; "1013" switches to partial
// conversion, mode 1, and enables the list.
QRadioButton *radio(QObject *dialog, const char *id)
{
    return dialog->findChild<QRadioButton *>(QString::fromLatin1(id));
}

// Keeps the order of the rows, so a comparison with the result checks the sorting as well as the
// names.
QStringList rowTexts(QListWidget *rows)
{
    QStringList texts;
    for (int i = 0; i < rows->count(); ++i)
        texts << rows->item(i)->text();
    return texts;
}

// Checks the rows named; an empty list with partial set chooses partial conversion of nothing.
void choose(QObject *dialog, bool partial, const QStringList &checked)
{
    // Uses click() and not setChecked(), so the dialog sees the choice as it would from a user.
    // With partial false the dialog's current choice stays untouched.
    if (partial)
        radio(dialog, "1013")->click();
    // Rows are matched by their text. A name that is not in the list is passed over silently, and
    // marks already set are not removed.
    QListWidget *rows = list(dialog);
    for (int i = 0; i < rows->count(); ++i)
        if (checked.contains(rows->item(i)->text()))
            rows->item(i)->setCheckState(Qt::Checked);
}

} // namespace

// Each data row works on a database of its own: open() creates and fills it and registers its
// gateway, cleanup() takes both away again. The tests drive the conversion with scripted answers
// and read the result back from the model table.
class TestModelConversion : public QObject {
    Q_OBJECT
    DesignRightSession administrator; // the administrator's session

    // Lives as long as the test object, so the database files of several rows collect here; their
    // unique names keep them apart.
    QTemporaryDir dir;
    // Empty unless the row created a server database; cleanup() takes that as the sign whether
    // there is one to drop.
    QString pgDatabase;
    // Owns the gateway that SetRequestGateway gets as a raw pointer, so it has to stay until that
    // registration is withdrawn.
    std::unique_ptr<CDataGateway> gateway;

    // Creates a database for the engine, connects to it and stores five nodes, three of them with
    // a design. The reason is filled for a missing server or handed to the creating function; a
    // failure in a later step returns false and leaves the text as it was.
    bool open(const QString &engine, QString *reason)
    {
        QString connection;
        if (engine == QLatin1String("sqlite")) {
            const QString path = dir.filePath(DbTestEngine::uniqueName(QStringLiteral("sys")) + ".dvi");
            if (!CreateAccessDatabase(path, reason))
                return false;
            connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
            // DbKind is shared by the whole process, so both branches set it; otherwise a row
            // would run with the kind left by the engine before it.
            g_process.DbKind = 0;
        } else {
            const QString server = DbTestEngine::serverConnectionString();
            // No configured server ends the setup here. The tests ask the same question again to
            // tell this case from a real failure.
            if (server.isEmpty()) {
                *reason = DbTestEngine::missingServerReason();
                return false;
            }
            // The name is stored before the database is created, so cleanup() also tries the drop
            // when creation stops halfway.
            pgDatabase = DbTestEngine::uniqueName(QStringLiteral("lumo_conv"));
            if (!CreateSqlServerDatabase(pgDatabase, server, reason))
                return false;
            connection = DbTestEngine::withCatalog(server, pgDatabase);
            g_process.DbKind = 1;
        }
        gateway = std::make_unique<CDataGateway>();
        if (!gateway->UseConnection()->Open(connection))
            return false;
        g_nNetSign = 0;
        // From here on requests are answered by this gateway inside the test process.
        SetRequestGateway(gateway.get());
        CDbConnection &db = gateway->DataService().Connection();
        // The ids run against the alphabet: Beta is 3 and Alpha is 5, so sorting by name and
        // sorting by id give different lists. Node types 2, 3 and 5 are expected in the dialog, 0
        // and 4 are not.
        for (const char *sql : {"insert into model(ID,ParentID,NodeName,NodeType) values(1,0,'Folder',0)",
                                "insert into model(ID,ParentID,NodeName,NodeType) values(3,1,'Beta',2)",
                                "insert into model(ID,ParentID,NodeName,NodeType) values(5,1,'Alpha',3)",
                                "insert into model(ID,ParentID,NodeName,NodeType) values(7,1,'Report',4)",
                                "insert into model(ID,ParentID,NodeName,NodeType) values(9,1,'Empty',5)"})
            if (!db.Execute(QString::fromLatin1(sql)))
                return false;
        // Report gets a design too, so its absence from the results comes from its node type and
        // not from a missing design. Empty, id 9, gets none and therefore yields no page even when
        // everything is converted.
        for (const auto &[id, name] : {std::pair{3, "Beta"}, std::pair{5, "Alpha"}, std::pair{7, "Report"}}) {
            auto window = design::Window(QString::fromLatin1(name), 300, 200);
            // The window and its label both carry a data source, which is why the stored list is
            // later expected to name both, as in "Beta;L1".
            window->Str3 = QStringLiteral("Goods");
            window->Children.push_back(design::Label(QStringLiteral("L1"), QRect(1, 1, 50, 20),
                                                     QStringLiteral("名称"), QStringLiteral("select 1")));
            // The design is written as an object through an edited recordset, not as SQL text.
            // Exactly one row must match the id, or the setup fails.
            CADORecordset rs(&db);
            if (!rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id))
                || rs.GetRecordCount() != 1)
                return false;
            rs.Edit();
            if (!rs.SetFieldObject(window.get(), QStringLiteral("ShowObject")) || !rs.Update())
                return false;
        }
        return true;
    }

    // id -> InitCtrl of the rows with a page text.
    QMap<int, QString> converted()
    {
        QMap<int, QString> out;
        CADORecordset rs(&gateway->DataService().Connection());
        // The query fails while the columns are missing. The key -1 then stands in the result, so
        // a row that expects no pages cannot pass by mistaking a failed query for an empty one.
        if (!rs.OpenQuery(QStringLiteral("select ID,InitCtrl,ShowObjectStr from model where ShowObjectStr "
                                         "is not null order by ID")))
            return {{-1, QStringLiteral("no page columns")}};
        for (int i = 0; i < rs.GetRecordCount() && rs.MoveTo(i); ++i) {
            // Fields are read by their position in the select: 0 is ID, 1 is InitCtrl, 2 is
            // ShowObjectStr. Changing the column list means changing these numbers.
            const QString pageText = rs.GetFieldTextAt(2, 0, 0);
            if (pageText.startsWith(QStringLiteral("<div ID='")))
                out.insert(rs.GetFieldTextAt(0, 0, 0).toInt(), rs.GetFieldTextAt(1, 0, 0));
        }
        return out;
    }

    // The condition 1=2 returns no rows but still describes the columns. Both must exist for true;
    // a query that fails, for instance because the table is gone, also gives false.
    bool hasPageColumns()
    {
        CADORecordset rs(&gateway->DataService().Connection());
        return rs.OpenQuery(QStringLiteral("select * from model where 1=2"))
            && rs.FieldExists(QStringLiteral("ShowObjectStr")) && rs.FieldExists(QStringLiteral("InitCtrl"));
    }

    void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
    }

private slots:
    // Qt Test runs this after each data row, failed ones included. The gateway is unregistered
    // before it is destroyed, and destroyed before the drop, because PostgreSQL refuses to drop a
    // database that still has sessions.
    void cleanup()
    {
        SetRequestGateway(nullptr);
        gateway.reset();
        if (!pgDatabase.isEmpty())
            DbTestEngine::dropDatabase(pgDatabase);
        // Without this a following sqlite row would try to drop the same database again.
        pgDatabase.clear();
    }

    // Listed by name with the id behind each row, reports and plain nodes left out; switching
    // back to "全部转换" disables the list, keeps its marks and returns no ids.
    void dialogListsWindowsByName()
    {
        QString reason;
        if (!open(QStringLiteral("sqlite"), &reason))
            QFAIL(qPrintable(reason));
        ScriptedPrompt prompt;
        CConDlg dialog;
        // Called directly, so the list is filled without showing the dialog or running its event
        // loop.
        dialog.OnInitDialog();
        QListWidget *rows = list(&dialog);
        // Alphabetical order: by id Beta (3) would come before Alpha (5). Empty is listed although
        // it has no stored design.
        QCOMPARE(rowTexts(rows), (QStringList{"Alpha", "Beta", "Empty"}));
        QVERIFY(!rows->isEnabled());
        QVERIFY(radio(&dialog, "1012")->isChecked());
        choose(&dialog, true, {QStringLiteral("Alpha")});
        QVERIFY(rows->isEnabled());
        dialog.OnOK();
        QCOMPARE(dialog.ConvertMode, 1);
        QCOMPARE(dialog.CheckedIds, QStringList{QStringLiteral("5")});

        radio(&dialog, "1012")->click();
        QVERIFY(!rows->isEnabled());
        QCOMPARE(rows->item(0)->checkState(), Qt::Checked);
        // Confirming the same dialog again must replace the earlier result, id 5, with an empty
        // list although Alpha is still marked.
        dialog.OnOK();
        QCOMPARE(dialog.ConvertMode, 0);
        QCOMPARE(dialog.CheckedIds, QStringList());
        QVERIFY(prompt.boxes.isEmpty());
    }

    // The expected ids are in ascending order because converted() returns a QMap, whose keys come
    // sorted. Partial with nothing checked expects no ids, which keeps it apart from a full
    // conversion.
    void conversion_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QList<int>>("expected");
        for (const char *engine : {"sqlite", "postgres"}) {
            const QString e = QString::fromLatin1(engine);
            QTest::addRow("%s, all", engine) << e << false << QStringList() << QList<int>{3, 5};
            QTest::addRow("%s, partial, none checked", engine) << e << true << QStringList() << QList<int>{};
            QTest::addRow("%s, partial, Beta", engine) << e << true << QStringList{"Beta"} << QList<int>{3};
        }
    }
    void conversion()
    {
        QFETCH(QString, engine);
        QFETCH(bool, partial);
        QFETCH(QStringList, checked);
        QFETCH(QList<int>, expected);
        QString reason;
        if (!open(engine, &reason))
            END_FOR_DATABASE(engine == QLatin1String("postgres") && DbTestEngine::serverConnectionString().isEmpty(),
                             reason);
        // A new database lacks the columns, so the first run below has to add them itself.
        QVERIFY(!hasPageColumns());
        ScriptedPrompt prompt;
        // Twice: the second run finds the columns in place.
        for (int run = 0; run < 2; ++run) {
            prompt.boxes.clear();
            // Queued before the call, since ConvertModelDesigns opens the dialog and waits for its
            // answer. Button "1" confirms, and the dialog's own result is handed back as the
            // outcome.
            prompt.dialogs.enqueue([&](QObject *dialog) {
                choose(dialog, partial, checked);
                dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
                return static_cast<QDialog *>(dialog)->result();
            });
            ConvertModelDesigns(nullptr);
            // The completion message is the single box in each case, even when no window was
            // chosen.
            QCOMPARE(prompt.texts(), QStringList{QStringLiteral("转换完成")});
            QCOMPARE(prompt.boxes.first().caption, QStringLiteral("提示"));
            // The columns are added with nothing checked as well; the choice decides just which
            // rows are filled.
            QVERIFY(hasPageColumns());
            const QMap<int, QString> pages = converted();
            QCOMPARE(pages.keys(), expected);
            for (auto it = pages.cbegin(); it != pages.cend(); ++it)
                QCOMPARE(it.value(), QString::fromLatin1(it.key() == 3 ? "Beta;L1" : "Alpha;L1"));
        }
    }

    // Cancel converts nothing and adds no column; a database without the module table answers
    // "访问数据库失败".
    void cancelAndFailure_data() { engines(); }
    void cancelAndFailure()
    {
        QFETCH(QString, engine);
        QString reason;
        if (!open(engine, &reason))
            END_FOR_DATABASE(engine == QLatin1String("postgres") && DbTestEngine::serverConnectionString().isEmpty(),
                             reason);
        ScriptedPrompt prompt;
        // The result 0 without touching the dialog stands for cancelling it.
        prompt.dialogs.enqueue([](QObject *) { return 0; });
        ConvertModelDesigns(nullptr);
        QVERIFY(prompt.boxes.isEmpty());
        QVERIFY(!hasPageColumns());

        // Removing the table makes the next conversion fail while the connection itself still
        // works.
        QVERIFY(gateway->UseConnection()->Execute(QStringLiteral("drop table model")));
        prompt.dialogs.enqueue([](QObject *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
            return static_cast<QDialog *>(dialog)->result();
        });
        ConvertModelDesigns(nullptr);
        QVERIFY(!prompt.boxes.isEmpty());
        // Looks at the last box, so messages raised before it, while the dialog fills its list, do
        // not break the test.
        QCOMPARE(prompt.boxes.last().text, QStringLiteral("访问数据库失败"));
        QCOMPARE(prompt.texts().count(QStringLiteral("转换完成")), 0);
    }
};

QTEST_MAIN(TestModelConversion)
#include "tst_modelconversion.moc"
