// Attached files: upload into Temporary under a name no one can guess, download byte for byte, and
// the file work of record saves, which follows the transaction (a rolled-back save leaves the
// record and its files as they were) and removes a file only when no row names it any more.
// Stored and folder names are plain names. A text column that names an upload ("name:stored",
// as the picture and document controls write it) keeps its file as a binary column does, and a
// deleted record's files go when no row names them.
#include "data/AttachmentFiles.h"
#include "data/CGetData.h"
#include "data/RequestCode.h"
#include "tests/common/TempHome.h"
#include "tests/data/service/SavesFixture.h"
#include "foundation/ProcessFacts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace saves;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestSavesFiles : public QObject {
    Q_OBJECT
    ServiceDb m_db;
    std::unique_ptr<TempHome> m_home;

    QString upload(CLocalDataService *svc, const QString &displayName, const QByteArray &bytes)
    {
        const QString source = m_home->file(QStringLiteral("source.bin"));
        if (!writeFile(source, bytes))
            return {};
        CSendData request;
        request.Command = REQ_UPLOAD_FILE;
        request.CtrlName = source;
        request.KeyValue = displayName;
        auto reply = svc->ExecuteRequest(&request, {});
        return reply->Status == 1 ? reply->FileName : QString();
    }
    QString temporary(const QString &name) const { return m_home->file("Temporary/" + name); }
    QString userData(const QString &name) const { return m_home->file("UserData/" + name); }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        m_home = std::make_unique<TempHome>();
        g_process.ProgramDir = m_home->path();
    }
    void cleanupTestCase() { m_db.reset(); }

    void storedNames()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent");
        const QDateTime at(QDate(2026, 1, 2), QTime(9, 5, 3));
        const QString name = UploadStoredName(at, UploadExtension("report.final.doc"));
        // The time in full (no two moments read alike), then 128 random bits.
        QVERIFY2(QRegularExpression("^20260102090503[0-9a-f]{32}\\.final\\.doc$").match(name).hasMatch(),
                 qPrintable(name));
        QVERIFY(IsUploadStoredName(name));
        QVERIFY(UploadStoredName(at, "doc") != UploadStoredName(at, "doc"));
        for (const char *other : {"202612953777.doc", "report.doc", "20260102090503.doc"})
            QVERIFY2(!IsUploadStoredName(QString::fromLatin1(other)), other);
        QCOMPARE(UploadExtension("noext"), QStringLiteral("noext"));
        for (const char *bad : {"", ".", "..", "a/b", "a\\b", "../x"})
            QVERIFY2(!IsPlainFileName(QString::fromLatin1(bad)), bad);
        for (const char *good : {"a.doc", "a..b", "2026.x"})
            QVERIFY2(IsPlainFileName(QString::fromLatin1(good)), good);
    }

    void uploadAndDownload()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("engine-independent");
        CLocalDataService svc;
        QByteArray bytes("a\0b\xff\r\n", 6);
        bytes += QByteArray(3 * 1024 * 1024 + 5, 'z');
        const QString source = m_home->file("source.bin");
        QVERIFY(writeFile(source, bytes));
        CSendData request;
        request.Command = REQ_UPLOAD_FILE;
        request.CtrlName = source;
        request.KeyValue = "report.final.doc";
        auto reply = svc.ExecuteRequest(&request, {});
        QCOMPARE(reply->Status, 1);
        const QString year = QString::number(QDate::currentDate().year());
        QVERIFY2(QRegularExpression("^" + year + "[0-9]{10}[0-9a-f]{32}\\.final\\.doc$").match(reply->FileName).hasMatch(),
                 qPrintable(reply->FileName));
        QCOMPARE(reply->DataXml, QStringLiteral("report.final.doc"));
        QCOMPARE(reply->TotalsXml, source);
        QCOMPARE(fileBytes(temporary(reply->FileName)), bytes);
        // Back to back uploads never share a name.
        const QString first = reply->FileName;
        QCOMPARE(svc.ExecuteRequest(&request, {})->FileName == first, false);

        CSendData download;
        download.Command = REQ_DOWNLOAD_FILE;
        download.CtrlName = first;
        download.KeyField = "Temporary";
        download.KeyValue = m_home->file("copy.doc");
        reply = svc.ExecuteRequest(&download, {});
        QCOMPARE(reply->Status, 1);
        QCOMPARE(reply->FileName, download.KeyValue);
        QCOMPARE(fileBytes(download.KeyValue), bytes);
        // Another session does not read it, nor does anyone a file in Temporary that is no
        // waiting upload.
        SessionContext other;
        other.SessionId = 2;
        CSendData stranger = download;
        stranger.KeyValue = m_home->file("stranger.doc");
        QCOMPARE(svc.ExecuteRequest(&stranger, other)->Status, 0);
        QVERIFY(!QFile::exists(stranger.KeyValue));
        QVERIFY(writeFile(temporary("placed.doc"), "placed"));
        stranger.CtrlName = "placed.doc";
        QCOMPARE(svc.ExecuteRequest(&stranger, {})->Status, 0);

        struct Case {
            QString stored, folder, target;
        };
        const Case failures[] = {
            {"nofile", "Temporary", "copy2.doc"},  // missing source
            {first, "", "copy3.doc"},              // an empty folder reads UserData
            {first, "Temporary", "no/dir/x"},      // the target folder is not created
            {"../source.bin", "Temporary", "copy4.doc"},
            {"source.bin", "..", "copy5.doc"},
            {"source.bin", "Temporary/..", "copy6.doc"},
        };
        for (const Case &c : failures) {
            CSendData bad = download;
            bad.CtrlName = c.stored;
            bad.KeyField = c.folder;
            bad.KeyValue = m_home->file(c.target);
            QCOMPARE(svc.ExecuteRequest(&bad, {})->Status, 0);
            QVERIFY(!QFile::exists(bad.KeyValue));
        }

        // A display name whose extension holds a path is refused.
        CSendData escape = request;
        escape.KeyValue = "a./../../escaped";
        QCOMPARE(svc.ExecuteRequest(&escape, {})->Status, 0);
        QCOMPARE(QDir(m_home->path()).entryList({"*escaped*"}), QStringList());

        // An extension longer than a stored name can hold is refused with the reason.
        CSendData longExtension = request;
        longExtension.KeyValue = "a." + QString(100000, u'x');
        reply = svc.ExecuteRequest(&longExtension, {});
        QCOMPARE(reply->Status, 0);
        QCOMPARE(reply->Message, QStringLiteral("文件的扩展名过长(最多200字节),无法上传"));
    }

    // The attachment of a bill through add, a rolled-back update, an update, an unchanged
    // update and a removal.
    void attachmentFollowsTheTransaction()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        const QString plan = upload(svc, "plan.doc", "plan bytes");
        QVERIFY(!plan.isEmpty());

        CSendData add;
        add.Command = REQ_ADD_RECORD;
        add.TableName = "Bill";
        add.KeyField = "ID";
        add.Contents = contents({{"Name", "b"}, {"Att", "plan.doc:" + plan}});
        auto reply = svc->ExecuteRequest(&add, {});
        QCOMPARE(reply->Status, 1);
        QCOMPARE(elementTexts(reply->DataXml, "ATT"), QStringList{"plan.doc:" + plan});
        QCOMPARE(fileBytes(userData(plan)), QByteArray("plan bytes"));
        QVERIFY(!QFile::exists(temporary(plan)));

        CSendData download;
        download.Command = REQ_DOWNLOAD_FILE;
        download.CtrlName = plan;
        download.KeyValue = m_home->file("back.doc");
        QCOMPARE(svc->ExecuteRequest(&download, {})->Status, 1);
        QCOMPARE(fileBytes(download.KeyValue), QByteArray("plan bytes"));

        const QString memo = upload(svc, "memo.txt", "memo bytes");
        CSendData update;
        update.Command = REQ_UPDATE_RECORD;
        update.TableName = "Bill";
        update.KeyField = "ID";
        update.KeyValue = add.KeyValue;
        update.Param = 1;
        update.CtrlName = "Bill";
        update.RunTriggers = 1;
        update.Contents = contents({{"Att", "memo.txt:" + memo}});
        QVERIFY(addTrigger(svc, 1, "Bill", 6, "insert into NoSuchTable values(1)"));
        QCOMPARE(svc->ExecuteRequest(&update, {})->Status, 0);
        QCOMPARE(fileBytes(userData(plan)), QByteArray("plan bytes"));
        QVERIFY(!QFile::exists(userData(memo)));
        QVERIFY(QFile::exists(temporary(memo)));
        QCOMPARE(rows(svc, "select Att from Bill").value(0).isEmpty(), false);
        CADORecordset stored(&svc->Connection());
        QVERIFY(stored.OpenQuery("select Att from Bill"));
        QCOMPARE(stored.GetFieldRowText("Att", 6, 1), "plan.doc:" + plan);

        QVERIFY(exec(svc, "delete from TheTrigger"));
        QCOMPARE(svc->ExecuteRequest(&update, {})->Status, 1);
        QVERIFY(!QFile::exists(userData(plan)));
        QCOMPARE(fileBytes(userData(memo)), QByteArray("memo bytes"));
        QVERIFY(!QFile::exists(temporary(memo)));

        // The same stored name again changes no file.
        QCOMPARE(svc->ExecuteRequest(&update, {})->Status, 1);
        QCOMPARE(fileBytes(userData(memo)), QByteArray("memo bytes"));

        update.Contents = contents({{"Att", ""}});
        QCOMPARE(svc->ExecuteRequest(&update, {})->Status, 1);
        QVERIFY(!QFile::exists(userData(memo)));
        QCOMPARE(rows(svc, "select count(*) from Bill where Att is null"), QStringList{"1"});

        // Stored names that leave their folder, and uploads that are not there, are refused.
        QVERIFY(writeFile(m_home->file("evil"), "evil"));
        for (const QString &value : {QStringLiteral("x:../evil"), QStringLiteral("x:..\\evil"),
                                     QStringLiteral("x:missing.doc"), QStringLiteral("x:")}) {
            CSendData bad = add;
            bad.KeyValue.clear();
            bad.Contents = contents({{"Name", "bad"}, {"Att", value}});
            const auto refused = svc->ExecuteRequest(&bad, {});
            QCOMPARE(refused->Status, 0);
            // An upload that is not there (the server removed it at its start) is named.
            if (value == QLatin1String("x:missing.doc"))
                QVERIFY2(refused->Message.startsWith(QStringLiteral("插入的附件已不在服务器上")),
                         qPrintable(refused->Message));
        }
        QCOMPARE(rows(svc, "select count(*) from Bill"), QStringList{"1"});
        QCOMPARE(fileBytes(m_home->file("evil")), QByteArray("evil"));
        QCOMPARE(QDir(m_home->file("UserData")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // An add whose stored name is already in UserData replaces that file only when it commits.
    void existingTargetReplacedOnCommit()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        const QString same = upload(svc, "s.doc", "new");
        QVERIFY(QDir().mkpath(m_home->file("UserData")));
        QVERIFY(writeFile(userData(same), "old"));
        QVERIFY(addTrigger(svc, 1, "Bill", 5, "insert into NoSuchTable values(1)"));
        CSendData add;
        add.Command = REQ_ADD_RECORD;
        add.TableName = "Bill";
        add.KeyField = "ID";
        add.Param = 1;
        add.CtrlName = "Bill";
        add.RunTriggers = 1;
        add.Contents = contents({{"Att", "s.doc:" + same}});
        QCOMPARE(svc->ExecuteRequest(&add, {})->Status, 0);
        QCOMPARE(fileBytes(userData(same)), QByteArray("old"));
        QCOMPARE(QDir(m_home->file("UserData")).entryList(QDir::Files | QDir::Hidden), QStringList{same});
        add.RunTriggers = 0;
        QCOMPARE(svc->ExecuteRequest(&add, {})->Status, 1);
        QCOMPARE(fileBytes(userData(same)), QByteArray("new"));
        QCOMPARE(QDir(m_home->file("UserData")).entryList(QDir::Files | QDir::Hidden), QStringList{same});
        QVERIFY(!QFile::exists(temporary(same)));
    }

    // A row copied by SQL shares the original's file: clearing the attachment of one row keeps
    // the file while another row, of any table, still names it; the last one to let go removes it.
    void sharedFileStaysWhileARowNamesIt()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        QVERIFY(exec(svc, "drop table if exists BillCopy"));
        QVERIFY(exec(svc, QStringLiteral("create table BillCopy (ID int primary key, Att %1)")
                              .arg(m_db.isPostgres(engine) ? "bytea" : "LongBinary")));
        const QString plan = upload(svc, "plan.doc", "plan bytes");
        CSendData add;
        add.Command = REQ_ADD_RECORD;
        add.TableName = "Bill";
        add.KeyField = "ID";
        add.Contents = contents({{"ID", "1"}, {"Att", "plan.doc:" + plan}});
        QCOMPARE(svc->ExecuteRequest(&add, {})->Status, 1);
        QVERIFY(exec(svc, "insert into Bill(ID,Name,Att) select 2,'copy',Att from Bill where ID=1"));
        QVERIFY(exec(svc, "insert into BillCopy select 3,Att from Bill where ID=1"));

        auto clear = [&](const QString &table, const QString &id) {
            CSendData update;
            update.Command = REQ_UPDATE_RECORD;
            update.TableName = table;
            update.KeyField = "ID";
            update.KeyValue = id;
            update.Contents = contents({{"Att", ""}});
            return svc->ExecuteRequest(&update, {})->Status;
        };
        QCOMPARE(clear("Bill", "2"), 1);
        QCOMPARE(fileBytes(userData(plan)), QByteArray("plan bytes"));
        QCOMPARE(clear("Bill", "1"), 1);
        QCOMPARE(fileBytes(userData(plan)), QByteArray("plan bytes"));
        QCOMPARE(clear("BillCopy", "3"), 1);
        QVERIFY(!QFile::exists(userData(plan)));
        QVERIFY(exec(svc, "drop table BillCopy"));
    }

    // A picture and a document saved into text columns: their files move to UserData with the
    // save, download byte for byte, are replaced and cleared as a binary column's are, stay while
    // a copied row names them and go with the last row that names them; a deleted record's file
    // of a binary column goes too. An ordinary text with a colon is stored as it is; a text that
    // names a file that is neither waiting nor stored is refused.
    void textColumnKeepsItsFile()
    {
        SERVICE_OR_SKIP(m_db, svc);
        const bool postgres = m_db.isPostgres(engine);
        QVERIFY(createBills(svc, postgres));
        QVERIFY(exec(svc, "drop table if exists Card"));
        QVERIFY(exec(svc, "create table Card (ID int primary key, Pic varchar(200), Doc text)"));
        // Picture bytes with a NUL among them.
        static const char kRed[] = "\xff\xd8 red picture\0bytes";
        const QByteArray redBytes(kRed, sizeof kRed - 1);
        const QString red = upload(svc, "red.jpg", redBytes);
        const QString notes = upload(svc, "说明.txt", "notes");
        QVERIFY(!red.isEmpty() && !notes.isEmpty());
        const auto save = [&](int command, const QString &id, const QList<QPair<QString, QString>> &items) {
            CSendData request;
            request.Command = command;
            request.TableName = "Card";
            request.KeyField = "ID";
            request.KeyValue = command == REQ_ADD_RECORD ? QString() : id;
            request.Contents = contents(items);
            const auto reply = svc->ExecuteRequest(&request, {});
            return reply->Status == 1 ? QStringLiteral("ok") : reply->Message;
        };
        QCOMPARE(save(REQ_ADD_RECORD, "1", {{"ID", "1"}, {"Pic", "red.jpg:" + red}, {"Doc", "说明.txt:" + notes}}),
                 QStringLiteral("ok"));
        QCOMPARE(fileBytes(userData(red)), redBytes);
        QCOMPARE(fileBytes(userData(notes)), QByteArray("notes"));
        QVERIFY(!QFile::exists(temporary(red)) && !QFile::exists(temporary(notes)));
        CSendData download;
        download.Command = REQ_DOWNLOAD_FILE;
        download.CtrlName = red;
        download.KeyValue = m_home->file("back.jpg");
        QCOMPARE(svc->ExecuteRequest(&download, {})->Status, 1);
        QCOMPARE(fileBytes(download.KeyValue), redBytes);

        // Replaced by a new picture: the old file goes at the commit.
        const QString blue = upload(svc, "blue.png", "blue");
        QCOMPARE(save(REQ_UPDATE_RECORD, "1", {{"Pic", "blue.png:" + blue}}), QStringLiteral("ok"));
        QVERIFY(!QFile::exists(userData(red)));
        QCOMPARE(fileBytes(userData(blue)), QByteArray("blue"));

        // A copied row shares the file: it stays while one row names it.
        QVERIFY(exec(svc, "insert into Card(ID,Pic,Doc) select 2,Pic,Doc from Card where ID=1"));
        QCOMPARE(save(REQ_UPDATE_RECORD, "2", {{"Pic", ""}}), QStringLiteral("ok"));
        QCOMPARE(fileBytes(userData(blue)), QByteArray("blue"));
        CSendData remove;
        remove.Command = REQ_DELETE_RECORD;
        remove.TableName = "Card";
        remove.KeyField = "ID";
        remove.KeyValue = "1";
        QCOMPARE(svc->ExecuteRequest(&remove, {})->Status, 1);
        QVERIFY(!QFile::exists(userData(blue)));
        QCOMPARE(fileBytes(userData(notes)), QByteArray("notes"));
        remove.KeyValue = "2";
        QCOMPARE(svc->ExecuteRequest(&remove, {})->Status, 1);
        QVERIFY(!QFile::exists(userData(notes)));

        // Texts that name no upload.
        QCOMPARE(save(REQ_ADD_RECORD, "3", {{"ID", "3"}, {"Pic", "时间:12:30"}}), QStringLiteral("ok"));
        QCOMPARE(rows(svc, "select Pic from Card where ID=3"), QStringList{"时间:12:30"});
        const QString gone = QStringLiteral("x.jpg:20240101000000%1.jpg").arg(QString(32, u'a'));
        QVERIFY(save(REQ_ADD_RECORD, "4", {{"ID", "4"}, {"Pic", gone}}).startsWith(QStringLiteral("插入的附件已不在服务器上")));
        QCOMPARE(rows(svc, "select count(*) from Card where ID=4"), QStringList{"0"});

        // A record whose binary column holds an attachment takes its file along when deleted.
        const QString plan = upload(svc, "plan.doc", "plan bytes");
        CSendData add;
        add.Command = REQ_ADD_RECORD;
        add.TableName = "Bill";
        add.KeyField = "ID";
        add.Contents = contents({{"ID", "7"}, {"Att", "plan.doc:" + plan}});
        QCOMPARE(svc->ExecuteRequest(&add, {})->Status, 1);
        QCOMPARE(fileBytes(userData(plan)), QByteArray("plan bytes"));
        remove.TableName = "Bill";
        remove.KeyValue = "7";
        QCOMPARE(svc->ExecuteRequest(&remove, {})->Status, 1);
        QVERIFY(!QFile::exists(userData(plan)));
        QCOMPARE(QDir(m_home->file("UserData")).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(exec(svc, "drop table Card"));
    }

    // A list save with a row that fails after another row copied its attachment stores nothing:
    // no file reaches UserData and every upload is kept.
    void failedListSaveKeepsFiles()
    {
        SERVICE_OR_SKIP(m_db, svc);
        QVERIFY(createBills(svc, m_db.isPostgres(engine)));
        const QString good = upload(svc, "g.doc", "good");
        const QString bad = upload(svc, "b.doc", "bad");
        CSendData request;
        request.Command = REQ_SAVE_LIST;
        request.Contents = QStringLiteral(
            "<CONTENTS>"
            "<ITEM LIST=\"Bill\" ID=\"1\" CTRLNAME=\"L\"><ROW STATUS=\"2\"><ITEM KEY=\"Att\">g:%1</ITEM></ROW></ITEM>"
            "<ITEM LIST=\"Bill\" ID=\"1\" CTRLNAME=\"L\" SELFAUTOFIELD=\"Total\" AUTOFIELDREGULATION=\"select 'x'\">"
            "<ROW STATUS=\"2\"><ITEM KEY=\"Att\">b:%2</ITEM></ROW></ITEM>"
            "</CONTENTS>").arg(good, bad);
        QCOMPARE(svc->ExecuteRequest(&request, {})->Status, 0);
        QCOMPARE(rows(svc, "select count(*) from Bill"), QStringList{"0"});
        QVERIFY(!QFile::exists(userData(good)));
        QCOMPARE(fileBytes(temporary(good)), QByteArray("good"));
        QVERIFY(!QFile::exists(userData(bad)));
        QCOMPARE(fileBytes(temporary(bad)), QByteArray("bad"));
    }
};

QTEST_GUILESS_MAIN(TestSavesFiles)
#include "tst_saves_files.moc"
