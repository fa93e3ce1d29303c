#include "data/ConnectUdl.h"

#include "platform/ErrorSink.h"
#include "foundation/Session.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QString kUdlHeader
    = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n");

} // namespace

QString ConnectUdlPath()
{
    return ProgramPath(QStringLiteral("\\connect.udl"));
}

bool WriteConnectUdl(const QString &connectionString)
{
    const QString text = kUdlHeader + connectionString;
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    // A temporary file beside it, synced and renamed over it: the stored string is replaced
    // whole or not at all, and is readable by its owner only (it may hold a password).
    QSaveFile file(ConnectUdlPath());
    if (file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && file.commit())
        return true;
    ReportError(QStringLiteral("无法写入连接文件%1:%2").arg(ConnectUdlPath(), file.errorString()));
    return false;
}

QString ReadConnectUdl()
{
    QFile file(ConnectUdlPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 2 || uchar(bytes.at(0)) != 0xFF || uchar(bytes.at(1)) != 0xFE)
        return {};
    QString text;
    text.reserve((bytes.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
        text += QChar(ushort(uchar(bytes.at(i)) | (uchar(bytes.at(i + 1)) << 8)));
    text.remove(kUdlHeader);
    return text;
}
