// connect.udl: exact bytes, owner-only mode, reading back.
#include "data/ConnectUdl.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how connect.udl is written and read back, with the program directory pointed at a
// temporary one so that no real file is touched. One test writes a connection string, compares the
// raw bytes and file mode, then reads it back. The other puts hand-made bytes in place and checks
// what the reader makes of them. Both work on the same path, so each write replaces what the step
// before left.
class TestConnectUdl : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    static void writeRaw(const QByteArray &bytes)
    {
        QFile file(ConnectUdlPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray utf16(const QString &text)
    {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }

private slots:
    void initTestCase() { g_process.ProgramDir = m_home.path(); }

    void writeAndRead()
    {
        const QString connection = QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data Source=x.dvi");
        WriteConnectUdl(connection);
        QFile file(ConnectUdlPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // 2 bytes of byte order mark, then 63 header and 50 connection characters at two bytes
        // each: 2 + 226 = 228.
        QCOMPARE(bytes.size(), 228);
        // The explicit length matters, as the literal holds zero bytes.
        QCOMPARE(bytes.left(6), QByteArray("\xFF\xFE\x5B\x00\x6F\x00", 6));
        QCOMPARE(bytes.mid(2), utf16(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + connection));
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                       | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(ReadConnectUdl(), connection);
        // Written again over an existing file.
        WriteConnectUdl(QStringLiteral("Provider=SQLOLEDB;Data Source=h"));
        // 31 characters over the earlier 50: a tail left from the longer text would show here.
        QCOMPARE(ReadConnectUdl(), QStringLiteral("Provider=SQLOLEDB;Data Source=h"));
    }

    void readForeignFiles()
    {
        // The data link tool's form keeps its trailing line break.
        writeRaw(QByteArray("\xFF\xFE", 2)
                 + utf16(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\nProvider=SQLOLEDB\r\n")));
        QCOMPARE(ReadConnectUdl(), QStringLiteral("Provider=SQLOLEDB\r\n"));
        // Single-byte text without the FF FE mark reads as no connection.
        writeRaw("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\nProvider=SQLOLEDB");
        QCOMPARE(ReadConnectUdl(), QString());
        writeRaw(QByteArray());
        QCOMPARE(ReadConnectUdl(), QString());
        QFile::remove(ConnectUdlPath());
        QCOMPARE(ReadConnectUdl(), QString());
    }
};

QTEST_GUILESS_MAIN(TestConnectUdl)
#include "tst_connectudl.moc"
