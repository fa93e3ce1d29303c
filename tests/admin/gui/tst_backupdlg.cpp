// The backup dialog on a stand-alone "Access" database: the list (dumps before copies, sizes in
// full), the day's backup from its button, the kind check of a selected backup's restore and the
// deletion of a selected backup.
#include "admin/CBackupDlg.h"
#include "admin/core/SystemDatabase.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "shell/DatabaseBackup.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// The tests share one database and one BackUp folder and run in the order they are declared.
// buttonsBackUpRefuseAndDelete needs the two backups that listsDumpsFirstWithFullSizes leaves
// behind, while destructiveButtonsAskFirst makes its own file and table contents for each data
// row. ScriptedPrompt supplies the answers queued beforehand and records the boxes shown, so no
// test waits for a user.
class TestBackupDlg : public QObject {
    Q_OBJECT
    TempHome home;
    CDbConnection db;
    ConnectionLock lock;

    SharedConnection shared() { return SharedConnection(db, lock); }

    // One "name=size" string for each row, in the order of the list, so that a single comparison
    // checks order, names and sizes.
    QStringList rows(QTreeWidget *list) const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
        return out;
    }

    // Makes a file of the given size in the backup folder; one that exists already is cut to
    // nothing first.
    void touch(const QString &name, qint64 size)
    {
        QFile file(BackupFolder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size)); // sparse: a large size costs no disk
    }

    // The program's connection opened again with its own string.
    DatabaseReconnect reopen()
    {
        // The string is copied when reopen() is called, while the connection is still open, so the
        // function does not have to ask a closed connection for it later.
        return [this, connection = db.GetConnectionString()] { return db.Open(connection); };
    }

    // Buttons are found by their control number as object name: "3" restores from a folder, "5"
    // deletes the selected backup, "6" restores it and "7" makes the day's backup. When a button
    // is missing, QVERIFY records the failure and leaves this helper only, not the test that
    // called it.
    static void press(CBackupDlg &dialog, const char *id)
    {
        auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(id));
        QVERIFY(button);
        button->click();
    }

private slots:
    // Runs once before the tests; the open connection and the folder made here serve all of them.
    void initTestCase()
    {
        g_process.ProgramDir = home.path();
        QVERIFY(CreateAccessDatabase(home.file(QStringLiteral("sys.dvi"))));
        QVERIFY(db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("BackUp")));
    }

    void listsDumpsFirstWithFullSizes()
    {
        touch(QStringLiteral("2024-3-5.dbf"), 10);
        // 3 * 1024 * 1024 * 1024 is 3221225472, more than a signed 32-bit number holds
        // (2147483647), so a size cut to 32 bits would show. The LL makes the product itself
        // 64-bit.
        touch(QStringLiteral("2024-3-5.bak"), 3LL * 1024 * 1024 * 1024);
        touch(QStringLiteral("notes.txt"), 1);
        CBackupDlg dialog(shared(), reopen(), {});
        dialog.OnInitDialog();
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("1000"));
        QVERIFY(list);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("备份文件"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("占用空间(字节)"));
        // The dump comes first although it was made second, and notes.txt does not appear.
        QCOMPARE(rows(list), QStringList({"2024-3-5.bak=3221225472", "2024-3-5.dbf=10"}));
        QCOMPARE(dialog.DatabaseKind(), 0);
    }

    void buttonsBackUpRefuseAndDelete()
    {
        ScriptedPrompt prompt;
        CBackupDlg dialog(shared(), reopen(), {});
        dialog.OnInitDialog();
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("1000"));

        // Nothing selected: restore and delete do nothing.
        press(dialog, "6");
        press(dialog, "5");
        // The two backups of the test before are still there, and no box was shown.
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(prompt.boxes.isEmpty());

        // A dump in an "Access" installation is not restored.
        list->topLevelItem(0)->setSelected(true);
        // Row 0 is the .bak, as dumps are listed first. It stays selected after the refusal, so
        // the delete below acts on it without a new selection.
        press(dialog, "6");
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("当前文件不是数据库的备份文件")});
        prompt.boxes.clear();

        // Queued before the press, because the question is asked while click() runs.
        prompt.answers.enqueue(platform::IDYES);
        press(dialog, "5");
        QVERIFY(!QFileInfo::exists(BackupFolder() + QStringLiteral("/2024-3-5.bak")));
        QCOMPARE(rows(list), QStringList{QStringLiteral("2024-3-5.dbf=10")});

        // The day's backup appears in the list.
        prompt.boxes.clear();
        press(dialog, "7");
        QCOMPARE(prompt.texts().last(), QStringLiteral("备份成功完成!"));
        const QString today = BackupFileName(QDate::currentDate(), QStringLiteral("dbf"));
        // The size is taken from the file just written, as it cannot be known beforehand. The
        // older .dbf is listed as well, so the test looks for the row instead of comparing the
        // whole list.
        QVERIFY(rows(list).contains(QStringLiteral("%1=%2").arg(today).arg(
            QFileInfo(BackupFolder() + QLatin1Char('/') + today).size())));
    }

    // Restoring from the list or from a folder and deleting a backup each ask first, naming the
    // file and what is lost; No changes nothing, Yes goes ahead.
    void destructiveButtonsAskFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("warning");
        const QString replaced = QStringLiteral("替换当前数据库中的全部数据");
        const QString deleted = QStringLiteral("删除后无法恢复");
        // Three buttons with two answers each give six data rows, named like "delete selected,
        // no".
        for (int answer : {int(platform::IDYES), int(platform::IDNO)}) {
            const char *word = answer == platform::IDYES ? "yes" : "no";
            QTest::addRow("restore selected, %s", word) << QStringLiteral("6") << answer << replaced;
            QTest::addRow("restore from folder, %s", word) << QStringLiteral("3") << answer << replaced;
            QTest::addRow("delete selected, %s", word) << QStringLiteral("5") << answer << deleted;
        }
    }
    void destructiveButtonsAskFirst()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(QString, warning);
        ScriptedPrompt prompt;
        // Creating the table only when needed and emptying it gives each data row the same start,
        // even after a restore has replaced the database.
        QVERIFY(db.Execute(QStringLiteral("create table if not exists Goods(ID int primary key, Name varchar(20))")));
        QVERIFY(db.Execute(QStringLiteral("delete from Goods")));
        QVERIFY(db.Execute(QStringLiteral("insert into Goods(ID,Name) values(1,'backed up')")));
        const QString name = QStringLiteral("2020-1-1.dbf");
        const QString file = BackupFolder() + QLatin1Char('/') + name;
        QVERIFY(BackupAccessDatabase(db.GetConnectionString(), file));
        // Changed after the backup was made, so the name read at the end tells which state the
        // database is in: "backed up" after a restore, "entered later" otherwise.
        QVERIFY(db.Execute(QStringLiteral("update Goods set Name='entered later' where ID=1")));

        CBackupDlg dialog(shared(), reopen(), {});
        dialog.OnInitDialog();
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("1000"));
        const QList<QTreeWidgetItem *> rows = list->findItems(name, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        // The row is selected and the file name queued for every button, so the same steps serve
        // both ways of choosing the file to restore.
        rows.first()->setSelected(true);
        prompt.fileNames.enqueue(file);
        prompt.boxes.clear();
        prompt.answers.enqueue(answer);
        press(dialog, qPrintable(button));

        QVERIFY(!prompt.boxes.isEmpty());
        // The first box must be the question; a restore that goes ahead shows another one after
        // it.
        const ScriptedPrompt::Box asked = prompt.boxes.first();
        QCOMPARE(asked.style & platform::MB_TYPEMASK, unsigned(platform::MB_YESNO));
        QVERIFY2(asked.text.contains(name) && asked.text.contains(warning), qPrintable(asked.text));

        const bool yes = answer == platform::IDYES;
        const bool restoring = button != QLatin1String("5");
        // Yes on "6" or "3" gives two boxes, the question and one more; Yes on "5" and every No
        // give just the question.
        QCOMPARE(prompt.boxes.size(), yes && restoring ? 2 : 1);
        // Checked after a restore too: the dialog must leave the shared connection open for the
        // query below.
        QVERIFY(db.IsOpen());
        CADORecordset rs(&db);
        QVERIFY(rs.OpenQuery(QStringLiteral("select Name from Goods where ID=1")));
        QCOMPARE(rs.GetFieldTextAt(0, 0, 0),
                 yes && restoring ? QStringLiteral("backed up") : QStringLiteral("entered later"));
        // The file may be gone in one case only, Yes on "5": there yes is true and restoring
        // false, so the expected value is false. With No, or with a restore, it is true.
        QCOMPARE(QFileInfo::exists(file), !(yes && !restoring));
        QCOMPARE(list->findItems(name, Qt::MatchExactly).size(), yes && !restoring ? 0 : 1);
        // Removed so that the next data row starts without it. After a confirmed delete it is gone
        // already, and the result is not looked at.
        QFile::remove(file);
    }
};

QTEST_MAIN(TestBackupDlg)
#include "tst_backupdlg.moc"
