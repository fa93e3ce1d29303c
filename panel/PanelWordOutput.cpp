// The Word output of a panel (MT_EXPORT_WORD): the parameter document completed with what the
// live window knows, sent as REQ_WORD_DATA; the reply (RT_WORD) fills the templates.
#include "panel/PanelEngine.h"

#include "controls/ControlContract.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/PlainReason.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/MessageType.h"
#include "foundation/ParamFilling.h"
#include "foundation/ProcessFacts.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/XmlText.h"
#include "shell/WordOutput.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>

namespace {

bool templateFileExists(const QString &path)
{
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly);
}

// Fetches a template the program folder lacks from the server's folder into the program folder.
// The server keeps templates as this program reads them, so a .dot name is asked for as the .dotx
// and the .docx beside it before the .dot itself.
bool DownloadWordTemplate(const QString &dot)
{
    QStringList names{dot};
    if (dot.endsWith(QStringLiteral(".dot"), Qt::CaseInsensitive)) {
        const QString stem = dot.left(dot.size() - 4);
        names = QStringList{stem + QStringLiteral(".dotx"), stem + QStringLiteral(".docx"), dot};
    }
    for (const QString &name : std::as_const(names)) {
        QString local = name;
        local.replace(u'\\', u'/');
        CSendData download;
        download.Command = REQ_DOWNLOAD_FILE;
        const int slash = name.lastIndexOf(u'\\');
        download.CtrlName = slash >= 0 ? name.mid(slash + 1) : name;
        download.KeyField = slash >= 0 ? name.left(slash) : QString();
        download.KeyValue = QDir(g_process.ProgramDir).filePath(local);
        CGetData reply;
        if (SendRequest(reply, download) && reply.Status == 1 && templateFileExists(download.KeyValue))
            return true;
    }
    return false;
}

} // namespace

bool PanelEngine::namedControlBarred(const QString &name) const
{
    for (const CtrlEntry &entry : AllControls)
        if (entry.name == name)
            return BarredByRight(entry.control);
    return false;
}

bool PanelEngine::PrepareWordOutput(QDomDocument &document)
{
    QWidget *owner = window();
    for (QDomElement grid = document.documentElement().firstChildElement(QStringLiteral("GRID")); !grid.isNull();
         grid = grid.nextSiblingElement(QStringLiteral("GRID"))) {
        QString ctrl = grid.attribute(QStringLiteral("CTRL"));
        // The editor writes "Focus"; older documents carry "FOCUS".
        const QString focus = grid.hasAttribute(QStringLiteral("Focus")) ? grid.attribute(QStringLiteral("Focus"))
                                                                          : grid.attribute(QStringLiteral("FOCUS"));
        const QString dot = grid.attribute(QStringLiteral("DOT"));
        if (!dot.isEmpty()) {
            const QString local = WordTemplatePath(g_process.ProgramDir, dot);
            if (!templateFileExists(local)) {
                if (g_nNetSign == 0) {
                    platform::prompt().messageBox(owner, QStringLiteral("模板文件:%1 不存在!").arg(dot),
                                                  QStringLiteral("警告"), platform::MB_OK);
                    return false;
                }
                if (!DownloadWordTemplate(dot)) {
                    platform::prompt().messageBox(owner, QStringLiteral("下载模板文件:%1 失败!").arg(dot),
                                                  QStringLiteral("警告"), platform::MB_OK);
                    return false;
                }
            }
        }
        if (!ctrl.trimmed().contains(u' ')) {
            // A grid a right hid or disabled hands no rows out: no document is written.
            if (namedControlBarred(ctrl))
                return false;
            MessageArgs args;
            args.Target = ctrl;
            args.Param = focus;
            SendMessage(owner, WM_SENDTOWND, MT_GET_SOURCE, LPARAM(&args));
            // The source's statement as designed travels with its values beside it, as a
            // designer's statement does.
            ctrl = args.Target;
            grid.setAttribute(QStringLiteral("VALUES"), XmlCarriableText(args.Values));
            if (args.Delivered == 1) {
                // The focus row: the grid's key fields and their values as a key-value list,
                // every field of a composite key with its own value; the data service pairs them.
                grid.setAttribute(QStringLiteral("Key"), XmlCarriableText(args.Param));
                grid.setAttribute(QStringLiteral("Val"), XmlCarriableText(args.Value));
            } else if (args.Delivered == 2) {
                grid.setAttribute(QStringLiteral("Related"), XmlCarriableText(args.Value));
            }
        } else {
            // A statement of the designer's: the controls' values travel beside it (VALUES), as a
            // grid's do, and the data service puts them in as values, in one pass with the
            // built-ins. An empty value stops the output without a word.
            bool empty = false;
            const QString values = StatementValues(
                ctrl,
                [&](const QString &name) -> std::optional<QString> {
                    const QString value = empty ? QString() : GetControlValue(name);
                    empty = empty || value.isEmpty();
                    return value;
                },
                nullptr);
            if (empty)
                return false;
            grid.setAttribute(QStringLiteral("VALUES"), XmlCarriableText(values));
        }
        grid.setAttribute(QStringLiteral("CTRL"), XmlCarriableText(ctrl));
    }
    return true;
}

LRESULT PanelEngine::StartWordOutput(const QString &parameter)
{
    QDomDocument document;
    if (!document.setContent(parameter)) {
        // A button whose parameter was left empty (or is no document) says so, not nothing.
        platform::prompt().messageBox(
            window(), QStringLiteral("导出Word的参数为空或不是可读的文档,请在按钮的消息参数中设置模板和数据,没有导出"),
            QStringLiteral("警告"), platform::MB_OK);
        return 0;
    }
    if (!PrepareWordOutput(document))
        return 0;
    CSendData request;
    request.Command = REQ_WORD_DATA;
    request.TableName = document.toString(-1);
    PostRequest(RT_WORD, request, window());
    return 1;
}

void PanelEngine::FillWordTemplates(const CGetData &reply)
{
    if (reply.Status != 1) {
        // A statement that failed writes no document: the user is told why.
        if (ReplyFailureShown(reply))
            platform::prompt().messageBox(window(), QStringLiteral("请求数据失败:\r\n") + PlainReasonFirst(reply.Message),
                                          QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    WordOutputContext context;
    context.programDir = g_process.ProgramDir;
    context.openFile = WordFileOpener;
    if (!ExportWordReply(reply.TotalsXml, context))
        platform::prompt().messageBox(window(), context.errorText, QStringLiteral("警告"), platform::MB_OK);
    else if (!context.changedFields.isEmpty())
        platform::prompt().messageBox(window(),
                                      QStringLiteral("以下字段含有文档不能容纳的字符,这些字符已去掉:\r\n%1")
                                          .arg(context.changedFields.join(QStringLiteral("、"))),
                                      QStringLiteral("提示"), platform::MB_OK);
    LastWordDocument = context.writtenPath;
}
