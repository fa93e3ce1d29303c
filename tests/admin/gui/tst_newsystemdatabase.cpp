// The new-system-database command: the name dialog refuses an empty name, the kind dialog reports
// the chosen kind, an "Access" file is created at the chosen path (".dvi" added to a bare name),
// and a "SQL Server" database is created on the program's PostgreSQL server.
#include "admin/CDatabaseSel.h"
#include "admin/NewSystemDatabase.h"
#include "data/CDbConnection.h"
#include "designer/CModifyPar.h"
#include "platform/db/AdoRecordset.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Answers the kind dialog with the radio of id.
std::function<int(QObject *)> chooseKind(const char *id)
{
    // The cast gives null for any other object, so an answer that meets the wrong dialog returns 0
    // and touches nothing. The lambda keeps only the pointer id, which must stay valid until the
    // dialog runs; the callers pass string literals.
    return [id](QObject *object) {
        auto *dialog = qobject_cast<CDatabaseSel *>(object);
        if (!dialog)
            return 0;
        dialog->findChild<QRadioButton *>(QString::fromLatin1(id))->setChecked(true);
        // click() runs the connected slots before it returns, so result() below already holds the
        // outcome.
        dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
        return dialog->result();
    };
}

// Answers the name dialog with the text.
std::function<int(QObject *)> enterName(const QString &text, QString *caption = nullptr)
{
    // The text is copied, but caption is only a pointer: the caller's QString must outlive the
    // queued answer, which fills it when the dialog is shown.
    return [text, caption](QObject *object) {
        auto *dialog = qobject_cast<CModifyPar *>(object);
        if (!dialog)
            return 0;
        if (caption)
            *caption = dialog->windowTitle();
        dialog->findChild<QLineEdit *>(QStringLiteral("1000"))->setText(text);
        dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
        return dialog->result();
    };
}

} // namespace

// The first test drives the name dialog directly; the other two run the whole command with its
// answers queued beforehand.
class TestNewSystemDatabase : public QObject {
    Q_OBJECT

private slots:
    void nameDialogWantsText()
    {
        ScriptedPrompt prompt;
        CModifyPar dialog;
        dialog.Caption = QStringLiteral("数据库名称");
        dialog.EnteredText = QStringLiteral("preset");
        // Caption and EnteredText are set first because the title and the entry are checked
        // against them right after this call.
        dialog.OnInitDialog();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("数据库名称"));
        auto *entry = dialog.findChild<QLineEdit *>(QStringLiteral("1000"));
        QCOMPARE(entry->text(), QStringLiteral("preset"));
        entry->clear();
        dialog.OnOK();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("数据不能为空")});
        // A QDialog's result starts as Rejected, so this shows that the refused OK did not accept
        // the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Only a text of length zero is refused: two blanks are accepted and come back untrimmed.
        entry->setText(QStringLiteral("  "));
        dialog.OnOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.EnteredText, QStringLiteral("  "));
    }

    void accessFileAtTheChosenPath()
    {
        TempHome home;
        g_process.ProgramDir = home.path();
        CDbConnection none;
        ScriptedPrompt prompt;
        prompt.dialogs.enqueue(chooseKind("1012"));
        prompt.fileNames.enqueue(home.file(QStringLiteral("neu")));
        // The connection was never opened, so the file kind has to work without a current
        // database.
        RunNewSystemDatabase(none.GetConnectionString());
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("创建Access系统数据库成功")});
        CDbConnection db;
        // The name chosen was "neu"; opening "neu.dvi" proves the added suffix.
        QVERIFY(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + home.file(QStringLiteral("neu.dvi"))));
        // The count succeeds on an empty table too, so this checks only that UserList exists.
        QVERIFY(db.Execute(QStringLiteral("select count(*) from UserList")));
    }

    void sqlServerDatabaseOnTheProgramsServer()
    {
        POSTGRES_SERVER_OR_END(server);
        CDbConnection current;
        QVERIFY(current.Open(server));
        const QString name = DbTestEngine::uniqueName(QStringLiteral("lumo_new"));
        ScriptedPrompt prompt;
        QString caption;
        // Answers are used in queue order: the kind first, then the name.
        prompt.dialogs.enqueue(chooseKind("1013"));
        prompt.dialogs.enqueue(enterName(name, &caption));
        RunNewSystemDatabase(current.GetConnectionString());
        QCOMPARE(caption, QStringLiteral("数据库名称"));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("系统数据库成功创建")});
        CDbConnection created;
        QVERIFY(created.Open(DbTestEngine::withCatalog(server, name)));
        QVERIFY(created.Execute(QStringLiteral("select count(*) from model")));
        // PostgreSQL refuses to drop a database that still has connections, so this one is closed
        // first.
        created.Close();
        DbTestEngine::dropDatabase(name);

        // A name that is no plain name creates nothing.
        prompt.boxes.clear();
        prompt.dialogs.enqueue(chooseKind("1013"));
        // The double quote would end a quoted identifier and the semicolon would start a second
        // statement, so this text must end in the failure message.
        prompt.dialogs.enqueue(enterName(QStringLiteral("x\"; drop database postgres; --")));
        RunNewSystemDatabase(current.GetConnectionString());
        QCOMPARE(prompt.texts().last(), QStringLiteral("系统数据库创建失败"));
    }
};

QTEST_MAIN(TestNewSystemDatabase)
#include "tst_newsystemdatabase.moc"
