// The engine download window against a loopback HTTP server: the installer is downloaded whole
// and opened; a 404 leaves no file and keeps the window open with the failure message; an
// installer already in place is opened without a download; the manual button opens the address.
#include "admin/CDownLoadSQL.h"
#include "admin/HttpDownload.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Answers GET /UploadFiles/Korvex.msi with the installer bytes and everything else with 404.
class LoopbackHttp : public QTcpServer {
public:
    // More bytes than a single TCP segment can hold, so a download that stops after its first
    // piece would fail the comparison.
    QByteArray body = QByteArray(300000, 'k');
    QStringList paths;

    LoopbackHttp()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, hence the loop
            // until none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // With the socket as context object, the handler is dropped together with the
                // socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // In "GET /x HTTP/1.1" the second word is the path; value(1) gives an empty
                    // array when there is none, which then ends in the 404 branch.
                    const QString path = QString::fromLatin1(request.split(' ').value(1));
                    // Every request is recorded, found or not, so a test can prove that no request
                    // was made.
                    paths << path;
                    const bool found = path == QLatin1String("/UploadFiles/Korvex.msi");
                    const QByteArray content = found ? body : QByteArray("not here");
                    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                                  + QByteArray("Content-Length: ") + QByteArray::number(content.size())
                                  + "\r\nConnection: close\r\n\r\n" + content);
                    // Closes only after the pending bytes are written, so the reply is not cut
                    // short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // The port is assigned by listen, so an address built before initTestCase has run would be
    // useless.
    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
};

// Records the addresses the program asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by the name "open" given in initTestCase; it must stay a slot
    // taking a QUrl.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// The home, the server and the list of opened addresses live for the whole run, and the tests
// build on each other in their order of declaration. The missing installer comes first, while no
// installer file exists yet; the manual button later uses the address that the successful download
// left in the settings.
class TestDownloadSql : public QObject {
    Q_OBJECT
    TempHome home;
    LoopbackHttp http;
    OpenedUrls opened;

private slots:
    void initTestCase()
    {
        g_process.ProgramDir = home.path();
        // Port 0 lets the system pick a free one.
        QVERIFY(http.listen(QHostAddress::LocalHost, 0));
        // Both schemes go to the recorder, so no real installer or browser is started by the
        // tests.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &opened, "open");
    }

    void missingInstallerLeavesNoFile()
    {
        WriteSetting(kBaseSet, CDownLoadSQL::kAddressKey, http.address(QStringLiteral("/UploadFiles/missing.msi")));
        ScriptedPrompt prompt;
        CDownLoadSQL dialog;
        // The download is over when click returns, so the checks can follow directly.
        dialog.findChild<QPushButton *>(QStringLiteral("1001"))->click();
        QCOMPARE(prompt.texts(),
                 QStringList{QStringLiteral("下载失败！如果下载多次失败,请关闭安全软件或使用下面的手动下载安装方式")});
        QVERIFY(!QFileInfo::exists(CDownLoadSQL::InstallerPath()));
        // Looks at the whole folder, so a partial file under another name would be noticed as
        // well.
        QVERIFY(QDir(QFileInfo(CDownLoadSQL::InstallerPath()).path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(opened.urls.isEmpty());
    }

    void installerIsDownloadedWholeAndOpened()
    {
        WriteSetting(kBaseSet, CDownLoadSQL::kAddressKey, http.address(QStringLiteral("/UploadFiles/Korvex.msi")));
        ScriptedPrompt prompt;
        CDownLoadSQL dialog;
        dialog.findChild<QPushButton *>(QStringLiteral("1001"))->click();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("安装成功后,请重新启动本系统")});
        QFile file(CDownLoadSQL::InstallerPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), http.body);
        // Exactly one address, the local file; the web address itself is not opened on this path.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(CDownLoadSQL::InstallerPath())});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // Once there, the installer is opened without a download.
        const qsizetype requests = http.paths.size();
        CDownLoadSQL again;
        again.OnDownloadInstall();
        // An unchanged request count proves that the file on disk was used, and the second opened
        // address that it was still launched.
        QCOMPARE(http.paths.size(), requests);
        QCOMPARE(opened.urls.size(), 2);
    }

    void manualButtonOpensTheAddress()
    {
        // Removes the two entries recorded by the previous test.
        opened.urls.clear();
        CDownLoadSQL dialog;
        dialog.findChild<QPushButton *>(QStringLiteral("1002"))->click();
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(http.address(QStringLiteral("/UploadFiles/Korvex.msi")))});
        // Without an address nothing is opened.
        WriteSetting(kBaseSet, CDownLoadSQL::kAddressKey, QString());
        dialog.OnManualDownload();
        // Still the one address from the click above.
        QCOMPARE(opened.urls.size(), 1);
    }

    // A download that breaks off keeps an earlier file as it was.
    void brokenDownloadKeepsTheEarlierFile()
    {
        const QString target = home.file(QStringLiteral("kept.bin"));
        {
            // The inner scope closes the file, so its bytes are on disk before the downloads are
            // tried.
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        // Two kinds of failure: the server answers with 404, whose body "not here" must not
        // replace the file, and then a port where no connection is expected to succeed.
        QVERIFY(!DownloadToFile(QUrl(http.address(QStringLiteral("/nothing"))), target, nullptr));
        QVERIFY(!DownloadToFile(QUrl(QStringLiteral("http://127.0.0.1:1/x")), target, nullptr));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    }

    void cleanupTestCase()
    {
        // Gives both schemes back to the default handling that initTestCase replaced.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
};

QTEST_MAIN(TestDownloadSql)
#include "tst_downloadsql.moc"
