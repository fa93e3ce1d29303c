// A panel's reports: the report menu of MT_PRINT and MT_PREVIEW, the report request filled from
// the data of the window's grids, and the window's answer to MT_DATA_LIST_REQUEST.
#include "panel/PanelEngine.h"

#include "controls/ControlContract.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "grid/CGridCtrl.h"
#include "panel/ReportHandOff.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "res/Strings.h"
#include "foundation/BuiltIns.h"
#include "foundation/ControlKinds.h"
#include "foundation/MessageType.h"
#include "foundation/StartupText.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"

#include <QCursor>
#include <QHash>
#include <QMenu>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

ReportHandOff &handOff()
{
    static ReportHandOff installed;
    return installed;
}

// The texts of the root's child elements by name (the first of each name). False when the text
// is not a well-formed document.
bool readChildTexts(const QString &document, QHash<QString, QString> *texts)
{
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return false;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        if (!texts->contains(name))
            texts->insert(name, text);
    }
    return !reader.hasError();
}

struct ReportEntry {
    QString rowList;    // ROWLISTCTRL: the master grid
    QString attachList; // ATTACHLISTCTRL: the attached grids, ";"-separated
};

// The first ROW of the report list whose text is the report id.
ReportEntry findReport(const QString &listDocument, const QString &reportId)
{
    QXmlStreamReader reader(listDocument);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("ROW"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.readElementText() == reportId)
            return {attributes.value(QLatin1String("ROWLISTCTRL")).toString(),
                    attributes.value(QLatin1String("ATTACHLISTCTRL")).toString()};
    }
    return {};
}

bool parses(const QString &document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// Collects one attached grid's value: the first value (even an empty one) while nothing was
// collected, then each further value after a "$".
void collect(QString &field, const QHash<QString, QString> &answer, const QString &element)
{
    const auto value = answer.constFind(element);
    if (value == answer.constEnd())
        return;
    field = field.isEmpty() ? *value : field + u'$' + *value;
}

// The data of a window or grid for a report: its statement as designed, with the values of its
// "?name" references beside it (VALUES, a Contents document) for the report's reader to bind.
void writeDataList(QXmlStreamWriter &writer, const QString &sql, const QString &values, const QString &filter,
                   const QString &table, const QString &keys, const QString &keyValues,
                   const QString &relation)
{
    writer.writeTextElement(QStringLiteral("SQL"), sql);
    writer.writeTextElement(QStringLiteral("VALUES"), values);
    writer.writeTextElement(QStringLiteral("FILTER"), filter);
    writer.writeTextElement(QStringLiteral("DATALIST"), table);
    writer.writeTextElement(QStringLiteral("DATAKEY"), keys);
    writer.writeTextElement(QStringLiteral("DATAKEYVAL"), keyValues);
    writer.writeTextElement(QStringLiteral("RELATION"), relation);
}

// Why a report over a grid a right hid or disabled is not made.
QString barredGridText(const QString &grid)
{
    return QStringLiteral("报表的数据来自表格%1,您的权限隐藏或禁用了这个表格,不能打印或预览这个报表").arg(grid);
}

void refuseReport(QWidget *owner, const QString &text)
{
    SendStartupTextEx(0, QString());
    platform::prompt().messageBox(owner, text, QStringLiteral("提示"), platform::MB_OK);
}

} // namespace

void SetReportHandOff(ReportHandOff installed)
{
    handOff() = std::move(installed);
}

const ReportHandOff &InstalledReportHandOff()
{
    return handOff();
}

LRESULT PanelEngine::PrintReport(const QString &value)
{
    return runReportMenu(value, false);
}

LRESULT PanelEngine::PreviewReport(const QString &value)
{
    return runReportMenu(value, true);
}

LRESULT PanelEngine::runReportMenu(const QString &value, bool preview)
{
    const auto handOn = [&](const QString &reportId, const QString &listDocument) {
        if (preview)
            PreviewReportById(reportId, listDocument);
        else
            PrintReportById(reportId, listDocument);
    };
    if (!value.isEmpty()) {
        handOn(value, QString());
        return 1;
    }
    QMenu menu(window());
    QString listDocument;
    if (!ListWindowReports(ModelId, &menu, &listDocument)) {
        platform::prompt().messageBox(window(), QStringLiteral("当前对话框下无报表可显示"),
                                      QStringLiteral("警告"), platform::MB_OK);
        return 0;
    }
    const QAction *chosen = platform::prompt().execMenu(&menu, QCursor::pos());
    const int reportId = chosen ? chosen->data().toInt() : 0;
    if (reportId < 1)
        return 0;
    handOn(QString::number(reportId), listDocument);
    return 1;
}

int PanelEngine::ListWindowReports(int modelId, QMenu *menu, QString *listDocument)
{
    CSendData request;
    request.Command = REQ_GET_CHILD_PANELS;
    request.Param = modelId;
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return 0;
    QXmlStreamReader reader(reply.DataXml);
    int rows = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("ROW"))
            continue;
        ++rows;
        const QString name = reader.attributes().value(QLatin1String("NODENAME")).toString();
        const QString id = reader.readElementText();
        if (!id.isEmpty() && !name.isEmpty())
            menu->addAction(name)->setData(LeadingInt(id));
    }
    if (reader.hasError())
        return 0;
    *listDocument = reply.DataXml;
    return rows > 0 ? 1 : 0;
}

CSendData PanelEngine::BuildReportRequest(const QString &reportId, const QString &listDocument,
                                          QString *refusal)
{
    refusal->clear();
    QString list = listDocument;
    if (list.isEmpty()) {
        SendStartupTextEx(0, res::IDS_REPORT_STRUCTURE);
        CSendData ask;
        ask.Command = REQ_GET_PANEL;
        ask.Param = LeadingInt(reportId);
        CGetData reply;
        if (SendRequest(reply, ask) && reply.Status == 1 && parses(reply.DataXml))
            list = reply.DataXml;
    }
    SendStartupTextEx(0, res::IDS_REPORT_PROCESSING);
    const ReportEntry entry = findReport(list, reportId);

    CSendData request;
    request.Command = REQ_BUILD_REPORT;
    request.Param = LeadingInt(reportId);
    const auto ask = [&](const QString &name, QHash<QString, QString> *answer) {
        // Its rows are not the user's to see: the report would come out empty.
        if (refusal->isEmpty() && namedControlBarred(name))
            *refusal = barredGridText(name);
        MessageArgs args;
        args.Target = name;
        SendMessage(window(), WM_DATACHANGE, MT_DATA_LIST_REQUEST, LPARAM(&args));
        return readChildTexts(args.Value, answer);
    };
    QHash<QString, QString> master;
    if (!entry.rowList.isEmpty() && ask(entry.rowList, &master)) {
        request.AutoRule = master.value(QStringLiteral("SQL"));
        request.Contents = master.value(QStringLiteral("VALUES"));
        request.Filter = master.value(QStringLiteral("FILTER"));
        request.Text5 = master.value(QStringLiteral("DATALIST"));
        request.Text6 = master.value(QStringLiteral("DATAKEY"));
        request.Text7 = master.value(QStringLiteral("DATAKEYVAL"));
        request.Totals = master.value(QStringLiteral("RELATION"));
    }
    QString names = entry.attachList;
    while (!names.isEmpty()) {
        QHash<QString, QString> answer;
        if (!ask(PopToken(names, QStringLiteral(";")), &answer))
            continue;
        collect(request.Sql, answer, QStringLiteral("SQL"));
        collect(request.TableName, answer, QStringLiteral("DATALIST"));
        collect(request.KeyField, answer, QStringLiteral("DATAKEY"));
        collect(request.KeyValue, answer, QStringLiteral("DATAKEYVAL"));
        collect(request.KeyConditions, answer, QStringLiteral("RELATION"));
    }
    return request;
}

void PanelEngine::PrintReportById(const QString &reportId, const QString &listDocument)
{
    QString refusal;
    const CSendData request = BuildReportRequest(reportId, listDocument, &refusal);
    if (!refusal.isEmpty())
        refuseReport(window(), refusal);
    else if (const auto &print = InstalledReportHandOff().print)
        print(request, window());
}

void PanelEngine::PreviewReportById(const QString &reportId, const QString &listDocument)
{
    QString refusal;
    const CSendData request = BuildReportRequest(reportId, listDocument, &refusal);
    if (!refusal.isEmpty())
        refuseReport(window(), refusal);
    else if (const auto &preview = InstalledReportHandOff().preview)
        preview(request, window());
}

LRESULT PanelEngine::AnswerDataList(MessageArgs *args)
{
    if (!args || args->Target.isEmpty())
        return 0;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    const auto windowAnswer = [&] {
        writeDataList(writer, DataSql, ParamValues, QString(), DataTable, KeyFields, BuildKeyValueList(), QString());
    };
    if (args->Target == WindowName) {
        windowAnswer();
    } else {
        for (const CtrlEntry &entry : std::as_const(AllControls)) {
            if (entry.name != args->Target)
                continue;
            // A control a right hid or disabled gives the report none of its rows.
            if (BarredByRight(entry.control))
                break;
            if (const auto *grid = qobject_cast<const CGridCtrl *>(entry.control.data())) {
                // A grid in query mode (a detail grid, slot Int8) gives its designed SQL and its
                // relation to the master; another gives the statement of the page it last asked
                // for, its values and its filter, which the reader puts in for the filter
                // placeholders.
                const bool queryMode = grid->GridType != 0;
                const CSendData *sent = grid->LastPageRequest();
                const QString query = queryMode ? ExpandFilterMacros(grid->SQLText, grid->FilterText)
                                                : sent ? sent->Sql : QString();
                writeDataList(writer, query, !queryMode && sent ? sent->Contents : QString(),
                              queryMode ? QString() : grid->FilterText, grid->DataList,
                              grid->DataKeyField, grid->GetFocusKeyValues(),
                              queryMode ? grid->RelationRegulation : QString());
            } else if (GetControlKind(entry.control) == CK_SHEETVIEW) {
                windowAnswer();
            }
            break;
        }
    }
    writer.writeEndElement();
    args->Value = text;
    return 1;
}
