#include "shell/DatabaseBackup.h"

#include "admin/core/ConnStringValue.h"
#include "data/CDbConnection.h"
#include "platform/Prompt.h"
#include "platform/db/ConnectionString.h"
#include "shell/KorvexEngine.h"
#include "foundation/Session.h"
#include "foundation/SystemUtils.h"
#include "foundation/ProcessFacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kCaption = QStringLiteral("系统提示");

void report(const QString &text, const QString &caption = kCaption)
{
    platform::prompt().messageBox(g_hMainWnd, text, caption, platform::MB_OK);
}

QString resolveSource(const QString &dataSource)
{
    QString path = dataSource;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative())
        path = g_process.ProgramDir + QLatin1Char('/') + path;
    return path;
}

bool copyWhole(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    return out.commit();
}

} // namespace

QString BackupFileName(const QDate &day, const QString &extension)
{
    return QStringLiteral("%1-%2-%3.%4").arg(day.year()).arg(day.month()).arg(day.day()).arg(extension);
}

bool BackupAccessDatabase(CDbConnection &connection, const QString &target)
{
    const QString dataSource =
        GetConnStringValue(connection.GetConnectionString(), QStringLiteral("Data Source"));
    const QString source = resolveSource(dataSource);
    const QString path = target.isEmpty()
        ? ProgramPath(QStringLiteral("\\BackUp\\") + BackupFileName(QDate::currentDate(), QStringLiteral("dbf")))
        : target;
    if (!dataSource.isEmpty() && copyWhole(source, path)) {
        report(QStringLiteral("备份成功完成!"));
        return true;
    }
    report(QStringLiteral("备份失败.原文件位置:%1,目标文件位置:%2").arg(dataSource, path));
    return false;
}

bool BackupSqlServerDatabase(CDbConnection &connection, const QString &target)
{
    QString path = target;
    if (path.isEmpty()) {
        EnsureDirectory(ProgramPath(QStringLiteral("\\BackUp")));
        path = ProgramPath(QStringLiteral("\\BackUp\\") + BackupFileName(QDate::currentDate(), QStringLiteral("bak")));
    }
    const adodb::ConnectionParams params = adodb::ParseConnectionString(connection.GetConnectionString());
    if (params.database.isEmpty()) {
        report(QStringLiteral("获取数据库名称失败!"));
        return false;
    }
    if (!KorvexEngine::Dump(params.host, params.port, params.user, params.password, params.database, path)) {
        report(QStringLiteral("备份数据库 %1 失败").arg(params.database), QStringLiteral("备份数据失败!"));
        return false;
    }
    report(QStringLiteral("备份成功完成!"));
    return true;
}
