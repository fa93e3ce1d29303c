// The picture control in the network setting, against a real lumo-server on loopback: the value's
// file comes from the server's store into a new Temporary copy and shows; an upload sends the
// file to the server, which answers the stored name.
#include "admin/digest/CMd5Digest.h"
#include "controls/CPictureCh.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/ProcessFacts.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/net/NetClient.h"
#include "tests/net/ServerProcess.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// Runs the picture control as a client of a separate server process. The setup initialises the
// server's home, starts the server, points the client at its port and logs in, keeping the token
// the reply brings. The test then sends one picture each way and compares files in the two homes.
// Downloads and uploads finish later than the calls that start them, so their results are polled
// for. The server is declared after its home directory, so it is destroyed before that directory
// is removed.
class TestAttachmentsNetwork : public QObject {
    Q_OBJECT
    QTemporaryDir serverHome;
    TempHome clientHome;
    ServerProcess server;
    ScriptedPrompt prompt;

private slots:
    void initTestCase()
    {
        const QString connection =
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=sys.dvi");
        QString output;
        QVERIFY2(ServerProcess::init(connection, serverHome.path(), &output), qPrintable(output));
        QVERIFY2(server.start(connection, serverHome.path()), qPrintable(server.failure()));
        g_process.ProgramDir = clientHome.path();
        UseServer(server.port());
        CSendData login;
        login.Command = REQ_LOGIN;
        login.CtrlName = QStringLiteral("管理员");
        // The password travels as its MD5 hex digest, and the token of the reply is kept for the
        // requests that follow, so the login has to succeed before the test runs.
        login.KeyValue = CMd5Digest().HexDigest(QStringLiteral("619"));
        CGetData reply;
        QCOMPARE(SendRequest(reply, login), 1);
        QCOMPARE(reply.Status, 1);
        g_nSessionToken = reply.Token;
    }

    void cleanupTestCase()
    {
        // Reconnecting stops first, then the request threads are waited for, and the network
        // setting goes back to 0 last, when no thread is left running under it.
        StopReconnecting();
        QTRY_COMPARE_WITH_TIMEOUT(RunningRequestThreads(), 0, 30000);
        g_nNetSign = 0;
    }

    void downloadsFromAndUploadsToTheServer()
    {
        QVERIFY(QDir(serverHome.path()).mkpath(QStringLiteral("UserData")));
        QImage image(48, 36, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(serverHome.filePath(QStringLiteral("UserData/9001.png")), "PNG"));
        // A copy of that name is already in the client's Temporary folder: it stays as it is.
        QVERIFY(QDir(clientHome.path()).mkpath(QStringLiteral("Temporary")));
        QFile taken(clientHome.file(QStringLiteral("Temporary/shop.png")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("not a picture");
        taken.close();

        QWidget window;
        CPictureCh picture;
        QVERIFY(picture.CreateCtrl(QRect(0, 0, 100, 80), &window));
        picture.SetValue(QStringLiteral("shop.png:9001.png"));
        QTRY_VERIFY_WITH_TIMEOUT(!picture.Picture().IsEmpty(), 30000);
        QCOMPARE(picture.Picture().Width(), 48);
        // The downloaded copy is gone once the picture is loaded, so the file that was there
        // before is the sole entry left.
        QCOMPARE(QDir(clientHome.file(QStringLiteral("Temporary"))).entryList(QDir::Files),
                 QStringList{"shop.png"});
        QFile kept(taken.fileName());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not a picture"));

        QTemporaryDir local;
        QImage upload(30, 10, QImage::Format_RGB32);
        upload.fill(Qt::red);
        const QString source = local.filePath(QStringLiteral("front.png"));
        QVERIFY(upload.save(source, "PNG"));
        MessageArgs args;
        args.Value = source;
        args.Param = QStringLiteral("门面.png");
        // The message answers 0 before the upload is known to be done; the control's value gains
        // its "name:stored" form later.
        QCOMPARE(SendMessage(&picture, WM_DATACHANGE, MT_FILE_TRANSFER, LPARAM(&args)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(picture.GetValue().startsWith(QStringLiteral("门面.png:")), 30000);
        // The given name holds no colon, so everything after the first one is the stored name.
        const QString stored = picture.GetValue().section(QLatin1Char(':'), 1);
        QVERIFY(QFileInfo::exists(serverHome.filePath(QStringLiteral("Temporary/") + stored)));
        QCOMPARE(picture.Picture().Width(), 30);
        QVERIFY2(prompt.boxes.isEmpty(), qPrintable(prompt.texts().join(u'|')));
    }
};

QTEST_MAIN(TestAttachmentsNetwork)
#include "tst_attachments_network.moc"
