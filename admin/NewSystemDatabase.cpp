/*
 * Leads the user through creating a system database: a dialog picks the kind, a second one asks
 * for a name or a file, and a creation function does the work. Kind 1 means SQL Server, any other
 * confirmed kind an Access file. Cancelling a dialog ends the run with nothing created.
 */
#include "admin/NewSystemDatabase.h"

#include "admin/CDatabaseSel.h"
#include "admin/core/ConnStringValue.h"
#include "admin/core/SystemDatabase.h"
#include "designer/CModifyPar.h"
#include "platform/Prompt.h"
#include "shell/DatabaseBackup.h"
#include "shell/KorvexEngine.h"

#include <QFileInfo>

void RunNewSystemDatabase(const QString &current)
{
    CDatabaseSel kind;
    kind.Kind = 0;
    if (kind.DoModal() != 1)
        return;
    platform::Prompt &prompt = platform::prompt();
    if (kind.Kind == 1) {
        CModifyPar name;
        name.Caption = QStringLiteral("数据库名称");
        name.Prompt = QStringLiteral("请输入要创建的数据库名称");
        if (name.DoModal() != 1)
            return;
        // The new database does not exist yet, so the connection must go to master. An empty or
        // Access connection names no server to reuse.
        const QString server =
            current.isEmpty() || IsAccessConnection(current)
                ? KorvexEngine::MasterConnectionString()
                : SetConnStringValue(current, QStringLiteral("Initial Catalog"), QStringLiteral("master"));
        const bool created = CreateSqlServerDatabase(name.EnteredText, server);
        prompt.messageBox(nullptr, created ? QStringLiteral("系统数据库成功创建") : QStringLiteral("系统数据库创建失败"),
                          QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    const QString path = prompt.saveFileName(nullptr, QString(), QStringLiteral("*.dvi"),
                                             QStringLiteral("Access(*.dvi) (*.dvi)"));
    if (path.isEmpty())
        return;
    // "new" becomes "new.dvi", while "new.mdb" keeps its suffix.
    const QString file = QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".dvi") : path;
    if (CreateAccessDatabase(file))
        prompt.messageBox(nullptr, QStringLiteral("创建Access系统数据库成功"), QStringLiteral("提示"),
                          platform::MB_OK);
}
