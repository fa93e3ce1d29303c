#include "data/ImportUpload.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ImportParts.h"
#include "data/ImportTable.h"
#include "data/ReplyStatus.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "foundation/Session.h"
#include "foundation/StartupText.h"

#include <QStringList>

namespace {

// A request of the import with the import's table, key and read-only mark.
CSendData importRequest(const CSendData &rows, int command)
{
    CSendData request;
    request.Command = command;
    request.TableName = rows.TableName;
    request.KeyField = rows.KeyField;
    request.Reserved1 = rows.Reserved1;
    return request;
}

// One exchange of the import, its transfer's status texts held.
int sendHeld(CGetData &reply, CSendData &request, FailureBox box)
{
    const StartupTextsHeld held;
    return SendRequest(reply, request, box);
}

} // namespace

int SendImportRows(CGetData &reply, CSendData &request, const std::function<void(int, int)> &progress,
                   FailureBox box)
{
    if (g_nNetSign != 1 || request.Route != 0 || !request.ImportRows)
        return SendRequest(reply, request, box);
    const ImportTable &rows = *request.ImportRows;
    // The status bar's bar counts the rows sent (in hundredths: its range is 16 bits), under the
    // import's text.
    SendStartupTextEx(100, QStringLiteral("正在上传数据..."));
    QStringList parts;
    int first = 0;
    do {
        int next = first;
        CSendData part = importRequest(request, REQ_IMPORT_PART);
        part.Blob = PackImportPart(ImportDocumentPart(rows, first, kImportPartBytes, &next));
        // Packed already: the frame's own compression would only take time.
        part.Compress = 0;
        CGetData stored;
        const int sent = sendHeld(stored, part, box);
        // A server without parts (an older lumo-server) answers the unknown request with an
        // empty failure: the rows go in one request, as they did there.
        if (sent && first == 0 && stored.Status == REPLY_FAILED && stored.Message.isEmpty() && !stored.OutcomeUnknown)
            return sendHeld(reply, request, box);
        if (!sent || stored.Status != REPLY_OK) {
            reply = stored;
            return sent;
        }
        parts.append(stored.FileName);
        first = next;
        PostProgressText(int(qint64(first) * 100 / qMax(1, rows.rowCount())), QString());
        if (progress)
            progress(first, rows.rowCount());
    } while (first < rows.rowCount());
    CSendData staged = importRequest(request, REQ_IMPORT_STAGED);
    staged.Contents = parts.join(u'\n');
    const int sent = sendHeld(reply, staged, box);
    // The server's own last text, which stays on the server.
    if (sent && reply.Status == REPLY_OK)
        SendStartupText(QStringLiteral("成功导入第%1行").arg(rows.rowCount()));
    return sent;
}
