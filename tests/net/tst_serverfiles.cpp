// Uploads on the application server: the blob is stored in HOME/Temporary under a new stored
// name as an upload of the session; a name that can never be made is refused at once with a text
// that says why, and nothing is left behind.
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/PendingUploads.h"
#include "data/RequestCode.h"
#include "server/core/ServerFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestServerFiles : public QObject {
    Q_OBJECT

private slots:
    void uploads_data()
    {
        QTest::addColumn<QString>("displayName");
        // Temporary is a link to a folder where no file can be made.
        QTest::addColumn<bool>("folderRefuses");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // what the refusal's text begins with; empty: none
        QTest::newRow("ordinary") << QStringLiteral("report.final.doc") << false << 1 << QString();
        QTest::newRow("extension of 200 bytes") << QStringLiteral("a.") + QString(200, u'x') << false << 1
                                                << QString();
        QTest::newRow("extension of 100,000 characters")
            << QStringLiteral("a.") + QString(100000, u'x') << false << 0
            << QStringLiteral("文件的扩展名过长(最多200字节)");
        // 67 characters of three bytes each in the file name.
        QTest::newRow("extension of 201 bytes") << QStringLiteral("a.") + QString(67, u'文') << false << 0
                                                << QStringLiteral("文件的扩展名过长(最多200字节)");
        QTest::newRow("folder takes no files") << QStringLiteral("a.doc") << true << 0
                                               << QStringLiteral("文件无法保存: ");
    }

    void uploads()
    {
        QFETCH(QString, displayName);
        QFETCH(bool, folderRefuses);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("Temporary"));
        if (folderRefuses)
            QVERIFY(QFile::link(QStringLiteral("/proc/self"), folder));

        CSendData request;
        request.Command = REQ_UPLOAD_FILE;
        request.CtrlName = QStringLiteral("/home/user/source.bin");
        request.KeyValue = displayName;
        request.Blob = QByteArray("stored\0bytes", 12);
        CGetData reply;
        PendingUploads uploads;
        ServerUploadFile(home.path(), uploads, 1, request, reply);

        QCOMPARE(reply.Status, status);
        QVERIFY2(message.isEmpty() ? reply.Message.isEmpty() : reply.Message.startsWith(message),
                 qPrintable(reply.Message));
        if (status == 0) {
            if (folderRefuses) // the reason follows
                QVERIFY2(reply.Message.size() > message.size(), qPrintable(reply.Message));
            QVERIFY(reply.FileName.isEmpty());
            if (!folderRefuses)
                QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
            return;
        }
        QCOMPARE(reply.DataXml, displayName);
        QCOMPARE(reply.TotalsXml, request.CtrlName);
        QVERIFY2(reply.FileName.endsWith(displayName.mid(displayName.indexOf(u'.'))), qPrintable(reply.FileName));
        QFile stored(QDir(folder).filePath(reply.FileName));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), request.Blob);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{reply.FileName});
        QCOMPARE(uploads.PathOf(1, reply.FileName), stored.fileName());
        QCOMPARE(uploads.PathOf(2, reply.FileName), QString());
    }
};

QTEST_GUILESS_MAIN(TestServerFiles)
#include "tst_serverfiles.moc"
