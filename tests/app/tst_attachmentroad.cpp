// Pictures and documents a clerk attaches on a data tab, in text columns and in binary columns,
// stand-alone and through lumo-server, on SQLite and PostgreSQL: "保存成功" keeps each file, so
// that after the program (and the server) ran again, with Temporary emptied, the tab shows the
// pictures and 下载 writes each document byte for byte; deleting the record from its grid removes
// the files no row names any more.
#include "controls/CEditCh.h"
#include "controls/COleContainer.h"
#include "controls/CPictureCh.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/ConnectUdl.h"
#include "data/TcpTransport.h"
#include "foundation/MessageType.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "grid/CGridCtrl.h"
#include "panel/CSheetFormView.h"
#include "platform/Messages.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/ClientSetting.h"
#include "tests/app/EntryRoad.h"
#include "tests/common/DatabaseUnavailable.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/ServerProcess.h"

#include <QImage>
#include <QTest>

namespace {

constexpr int kCard = 2;
constexpr int kCards = 3;
// The attachment controls of the card: picture or document, on a text or a binary column.
const QStringList kPictures = {QStringLiteral("TPIC"), QStringLiteral("BPIC")};
const QStringList kDocuments = {QStringLiteral("TDOC"), QStringLiteral("BDOC")};

// "卡片": a data tab on card 1 with a picture and a document control on each kind of column, and
// the card's name in an edit.
std::unique_ptr<CDlgFile1> cardWindow()
{
    auto root = design::Window(QStringLiteral("卡片"), 560, 200);
    root->Str3 = QStringLiteral("select * from Card where ID=1");
    root->Str4 = QStringLiteral("Card");
    root->Str5 = QStringLiteral("ID");
    int x = 10;
    for (const QString &name : kPictures) {
        auto picture = design::Control(9, name, QRect(x, 10, 120, 90));
        picture->Ext2 = 1;
        root->Children.push_back(std::move(picture));
        x += 130;
    }
    for (const QString &name : kDocuments) {
        root->Children.push_back(design::Control(10, name, QRect(x, 10, 100, 40)));
        x += 110;
    }
    auto name = design::Control(3, QStringLiteral("NAME"), QRect(10, 110, 200, 22));
    name->Ext2 = 1;
    root->Children.push_back(std::move(name));
    root->Children.push_back(design::SaveButton(QStringLiteral("卡片"), MT_SAVE));
    return root;
}

// "卡片表": the cards in a grid, with 删除.
std::unique_ptr<CDlgFile1> cardsWindow()
{
    auto root = design::Window(QStringLiteral("卡片表"), 600, 300);
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 44, 580, 220));
    grid->Str2 = QStringLiteral("select ID from Card order by ID");
    grid->Str3 = QStringLiteral("Card");
    grid->Str4 = QStringLiteral("ID");
    grid->Int5 = 100;
    root->Children.push_back(std::move(grid));
    root->Children.push_back(entryroad::CommandButton(QStringLiteral("Delete"), QStringLiteral("删除"), 10,
                                                      QStringLiteral("Grid0"), MT_DELETE));
    return root;
}

void tell(QObject *target, int message, const QString &value = {}, const QString &param = {})
{
    MessageArgs args;
    args.Value = value;
    args.Param = param;
    SendMessage(target, WM_DATACHANGE, WPARAM(message), LPARAM(&args));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

class TestAttachmentRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<TempHome> serverHome;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<CClientApp> app;
    CMainFrame *frame = nullptr;
    QString pgDatabase;
    QString serverConnection;
    QTemporaryDir local; // the clerk's own files

    // The folder that keeps the attachments of the setting's data service.
    QString dataFolder(const QString &name) const
    {
        return (server ? serverHome : home)->file(name);
    }

    // The program on the setting's database with the card and its windows, logged in.
    void startProgram(bool network)
    {
        if (network) {
            server = std::make_unique<ServerProcess>();
            QVERIFY2(server->start(serverConnection, serverHome->path()), qPrintable(server->failure()));
            clientroad::UseLocalServer(server->port());
        }
        app = std::make_unique<CClientApp>();
        frame = clientroad::StartAsAdministrator(*app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, network ? 1 : 0);
    }

    // The program and its server end; what they left waiting in Temporary goes, as it does when
    // the program folder's uploads age or the server starts again.
    void stopProgram()
    {
        if (app)
            app->ExitInstance();
        app.reset();
        frame = nullptr;
        StopReconnecting();
        if (server)
            QCOMPARE(server->stop(), 0);
        server.reset();
        // The next start installs a prompt of its own.
        prompt.reset();
        if (!home)
            return;
        for (const QString &folder : {home->file(QStringLiteral("Temporary")),
                                      serverHome ? serverHome->file(QStringLiteral("Temporary")) : QString()})
            if (!folder.isEmpty())
                for (const QString &name : filesIn(folder))
                    QFile::remove(folder + QLatin1Char('/') + name);
    }

    void prepare(const QString &setting)
    {
        const bool postgres = setting.endsWith(QLatin1String("postgres"));
        const bool network = setting.startsWith(QLatin1String("network"));
        QString database;
        bool ready = false;
        clientroad::PrepareSettingDatabase(network, postgres, QStringLiteral("lumo_attach"), home, serverHome, pgDatabase,
                                           database, serverConnection, &ready);
        if (!ready)
            return;
        const QString blob = postgres ? QStringLiteral("bytea") : QStringLiteral("LongBinary");
        const QString seeded = clientroad::SeedDatabase(database, {
            .statements = {
                QStringLiteral("create table Card (ID int primary key, NAME varchar(20), TPIC varchar(200), BPIC %1, "
                               "TDOC text, BDOC %1)")
                    .arg(blob),
                QStringLiteral("insert into Card (ID, NAME) values (1, '一号')"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'档案',0,0)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'卡片',2,0)"),
                QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'卡片表',2,0)"),
            },
            .granted = {1, kCard, kCards},
            .designs = {{kCard, cardWindow()}, {kCards, cardsWindow()}},
        });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        startProgram(network);
    }

    CSheetFormView *openTab(int node)
    {
        frame->OnCommand(node);
        QCoreApplication::processEvents();
        return qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView());
    }

    // The card's tab, once its record has arrived (the name shows): a value that arrived later
    // would take the place of what the clerk inserted meanwhile.
    CSheetFormView *openCard()
    {
        CSheetFormView *card = openTab(kCard);
        if (!card)
            return nullptr;
        auto *name = clientroad::PanelControl<CEditCh>(card->Panel(), QStringLiteral("NAME"));
        return name && QTest::qWaitFor([&] { return name->text() == QStringLiteral("一号"); }, 30000) ? card
                                                                                                  : nullptr;
    }

    // A picture of the size, as PNG bytes in the clerk's folder.
    QString writePicture(const QString &name, QSize size, Qt::GlobalColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = local.filePath(name);
        return image.save(path, "PNG") ? path : QString();
    }

private slots:
    void cleanup()
    {
        stopProgram();
        home.reset();
        serverHome.reset();
        if (!pgDatabase.isEmpty())
            DbTestEngine::dropDatabase(pgDatabase);
        pgDatabase.clear();
    }

    void attachmentsSurviveTheRestartAndGoWithTheRecord_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgres") << QStringLiteral("postgres");
        QTest::newRow("network") << QStringLiteral("network");
        QTest::newRow("network postgres") << QStringLiteral("network postgres");
    }
    void attachmentsSurviveTheRestartAndGoWithTheRecord()
    {
        QFETCH(QString, setting);
        prepare(setting);
        if (QTest::currentTestFailed() || !frame)
            return;
        const bool network = setting.startsWith(QLatin1String("network"));

        // The clerk inserts a picture into each picture control and a document into each
        // document control, then saves.
        CSheetFormView *card = openCard();
        QVERIFY(card);
        QMap<QString, QString> sources;          // control -> the clerk's file
        QMap<QString, QString> stored;           // control -> stored name
        const QList<QSize> sizes = {QSize(31, 17), QSize(23, 41)};
        for (int i = 0; i < kPictures.size(); ++i)
            sources[kPictures.at(i)] = writePicture(kPictures.at(i) + QStringLiteral(".png"), sizes.at(i), Qt::red);
        for (const QString &name : kDocuments) {
            const QString path = local.filePath(name + QStringLiteral(".bin"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("\x00\xff document of ", 15) + name.toUtf8() + QByteArray(3000, '\x7f'));
            sources[name] = path;
        }
        for (const QString &name : kPictures + kDocuments) {
            QWidget *control = clientroad::PanelControl<QWidget>(card->Panel(), name);
            QVERIFY2(control, qPrintable(name));
            const QString shown = QStringLiteral("附件%1.%2").arg(name, kPictures.contains(name) ? "png" : "bin");
            tell(control, MT_FILE_TRANSFER, sources[name], shown);
            const auto value = [&] {
                MessageArgs args;
                SendMessage(control, WM_DATACHANGE, WPARAM(MT_GET_VALUE), LPARAM(&args));
                return args.Value;
            };
            QTRY_VERIFY_WITH_TIMEOUT(value().startsWith(shown + QLatin1Char(':')), 30000);
            stored[name] = value().section(QLatin1Char(':'), 1);
        }
        prompt->boxes.clear();
        tell(card, MT_SAVE);
        QTRY_COMPARE_WITH_TIMEOUT(prompt->texts(), QStringList{QStringLiteral("保存成功")}, 30000);
        for (const QString &name : kPictures + kDocuments)
            QCOMPARE(fileBytes(dataFolder(QStringLiteral("UserData/") + stored[name])), fileBytes(sources[name]));

        // The program (and its server) run again; nothing waits in Temporary any more.
        stopProgram();
        startProgram(network);
        QVERIFY(frame);
        card = openCard();
        QVERIFY(card);
        for (int i = 0; i < kPictures.size(); ++i) {
            auto *picture = clientroad::PanelControl<CPictureCh>(card->Panel(), kPictures.at(i));
            QVERIFY(picture);
            QTRY_COMPARE_WITH_TIMEOUT(picture->Picture().Width(), sizes.at(i).width(), 30000);
            QCOMPARE(picture->Picture().Height(), sizes.at(i).height());
        }
        for (const QString &name : kDocuments) {
            auto *document = clientroad::PanelControl<COleContainer>(card->Panel(), name);
            QVERIFY(document);
            QTRY_COMPARE_WITH_TIMEOUT(document->text(), QStringLiteral("附件%1.bin").arg(name), 30000);
            const QString target = local.filePath(name + QStringLiteral(".downloaded"));
            prompt->fileNames.enqueue(target);
            document->OnCommand(32914); // 下载
            QTRY_COMPARE_WITH_TIMEOUT(fileBytes(target), fileBytes(sources[name]), 30000);
        }
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));

        // 删除 in the grid: the record's files go with it.
        CSheetFormView *cards = openTab(kCards);
        QVERIFY(cards);
        auto *grid = clientroad::PanelControl<CGridCtrl>(cards->Panel(), QStringLiteral("Grid0"));
        QVERIFY(grid);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 2, 30000);
        grid->SetFocusCell(1, 1);
        prompt->answers.enqueue(platform::IDYES);
        tell(grid, MT_DELETE);
        QTRY_COMPARE_WITH_TIMEOUT(grid->GetRowCount(), 1, 30000);
        QCOMPARE(filesIn(dataFolder(QStringLiteral("UserData"))), QStringList());
    }
};

QTEST_MAIN(TestAttachmentRoad)
#include "tst_attachmentroad.moc"
