// The panel's data request with its parameters, and the calculation runners of the fill.
#include "panel/PanelEngine.h"

#include "controls/DataReplyDocument.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/QueryStep.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "panel/CMyLog.h"
#include "grid/CGridCtrl.h"
#include "grid/GridDataText.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "res/Strings.h"
#include "foundation/BuiltIns.h"
#include "foundation/ChineseText.h"
#include "foundation/ControlKinds.h"
#include "foundation/DebugText.h"
#include "foundation/MessageQueue.h"
#include "foundation/MessageType.h"
#include "foundation/NumberText.h"
#include "foundation/ParamFilling.h"
#include "foundation/ProcessFacts.h"
#include "foundation/ScriptEval.h"
#include "foundation/Session.h"
#include "foundation/StartupText.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

bool fetchesBySql(int type)
{
    return type == 0 || type == 2 || type == 5;
}

bool takesRecordDocument(int type)
{
    return type == 1 || type == 3;
}

// The preset document (ITEM elements, KEY = name) as a data document: root Contents, one element
// per ITEM named by its KEY and holding its text.
QString presetAsDataDocument(const QString &preset)
{
    QList<XmlItem> items;
    ReadXmlItems(preset, &items);
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    for (const XmlItem &item : items) {
        const QString key = item.attribute(QStringLiteral("KEY"));
        if (!key.isEmpty())
            writer.writeTextElement(key, item.text);
    }
    writer.writeEndElement();
    return text;
}

// The window id of a parameter-window text "name-id": the number after the first "-", or the
// whole text read as a number when there is no "-".
int parameterWindowId(const QString &text)
{
    const qsizetype dash = text.indexOf(u'-');
    return LeadingInt(dash >= 0 ? text.mid(dash + 1) : text);
}

} // namespace

void PanelEngine::applyPresetDocument()
{
    // What the window loaded with; presets and calculations after it count as changes.
    rememberTheRest();
    QList<XmlItem> items;
    if (!ReadXmlItems(OpenParams, &items))
        return;
    for (const XmlItem &item : items)
        SetControlValue(item.attribute(QStringLiteral("KEY")), item.text);
}

void PanelEngine::RequestData(int firstFill)
{
    QPointer<QWidget> alive = window();
    SendStartupTextEx(0, QStringLiteral("对话框正在请求数据..."));
    if (fetchesBySql(WindowType)) {
        if (DataSql.isEmpty()) {
            applyPresetDocument();
            if (firstFill == 0)
                RunFieldCalculations();
        } else {
            if (firstFill == 1) {
                ParamValues.clear();
                if (DataSql.contains(u'?') && !fillSqlParameters())
                    return;
            }
            sendDataRequest();
        }
    } else if (takesRecordDocument(WindowType)) {
        readRecordDocument();
        applyPresetDocument();
        if (firstFill == 0)
            RunFieldCalculations();
    }
    // The reply (delivered at once in the stand-alone setting) may have closed the panel.
    if (!alive)
        return;
    refreshGridsAndRunMessages(firstFill);
    SendStartupTextEx(0, QStringLiteral("数据通信正常"));
}

bool PanelEngine::fillSqlParameters()
{
    // The values travel beside the designer's statement, which stays as designed: the data
    // service puts them in with its engine's rules, in one pass with the built-ins and the
    // filter. A reference without a value is found in the designer's statement, never in a value.
    NamedValues values;
    if (!OpenParams.isEmpty()) {
        ReadDataDocumentValues(presetAsDataDocument(OpenParams), &values);
        OpenParams.clear();
    } else {
        QString collected;
        if (CMyLog::RunModal(window(), parameterWindowId(ParamWindow), QString(), &collected)
            != platform::IDOK) {
            PostMessage(window(), WM_DATACHANGE, MT_CLOSE, 0);
            return false;
        }
        ReadDataDocumentValues(collected, &values);
    }
    ParamValues = UsedValuesDocument(DataSql, values);
    if (!UnfilledReferences(DataSql, {values.lookup(), {}, {}}, ParamLiteral::Sql).isEmpty()) {
        SendDebugText(QStringLiteral("参数不全:") + DataSql);
        platform::prompt().messageBox(window(), QStringLiteral("参数不全,不能访问数据源.请检查参数设置"),
                                      res::AFX_IDS_APP_TITLE, platform::MB_OK);
        PostMessage(window(), WM_DATACHANGE, MT_CLOSE, 0);
        return false;
    }
    return true;
}

void PanelEngine::sendDataRequest()
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Param = ModelId;
    request.CtrlName = WindowName;
    // The designer's statement with its values beside it. A statement that does not page itself
    // has its filter placeholders emptied here: the filter is applied to its record set. One that
    // pages itself keeps them for the filter, as the data service applies no filter of its own.
    request.Sql = QueryPagesItself(DataSql) ? DataSql : ExpandFilterMacros(DataSql, QString());
    request.Contents = ParamValues;
    request.PageSize = 1;
    request.PageIndex = 0;
    request.BinaryAsBuffers = 0;
    request.Filter = FilterText;
    QueryText = DataSql;
    PostRequest(RT_DATA, request, window());
}

void PanelEngine::readRecordDocument()
{
    QXmlStreamReader reader(ResultText);
    if (!reader.readNextStartElement())
        return;
    QString table;
    QString keys;
    bool haveTable = false;
    bool haveKeys = false;
    struct Given {
        QString key;
        QString value;
        bool decimal = false; // a number column: shown with the configured decimals
    };
    QList<Given> values;
    while (reader.readNextStartElement()) {
        if (reader.name() == u"LIST") {
            haveTable = true;
            table = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (reader.name() == u"KEY") {
            haveKeys = true;
            keys = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (reader.name() == u"ITEM") {
            const QString key = reader.attributes().value(QLatin1String("KEY")).toString();
            const QStringView type = reader.attributes().value(QLatin1String("TYPE"));
            const bool decimal = !type.isEmpty() && IsDecimalAdoType(type.toInt());
            values.append({key, reader.readElementText(QXmlStreamReader::IncludeChildElements), decimal});
        } else {
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError())
        return;
    if (haveTable)
        DataTable = table;
    if (haveKeys)
        KeyFields = keys;
    // The opener names the record's values by its columns.
    m_given.Clear();
    // A number is shown with the configured decimals, as the grid and a window's own query show
    // it; the field keeps the stored value, which a save hands back unless the user changes it.
    for (const auto &[key, value, decimal] : values) {
        SetControlValue(key, decimal ? FormatDecimalText(value, g_process.SoftPrecision) : value, Qt::CaseInsensitive);
        rememberField(key, value);
    }
}

void PanelEngine::refreshGridsAndRunMessages(int firstFill)
{
    QWidget *parent = m_host->ControlParent();
    QPointer<QWidget> firstChild;
    const QList<CtrlEntry> controls = AllControls;
    for (const CtrlEntry &entry : controls) {
        QWidget *control = entry.control;
        if (!control)
            continue;
        if (!firstChild && control->parentWidget() == parent)
            firstChild = control;
        // Master grids (slot Int8 0) load with the window; detail grids follow their master.
        auto *grid = qobject_cast<CGridCtrl *>(control);
        const bool refreshGrid = grid && grid->GridType == 0;
        if (!refreshGrid && GetControlKind(control) != CK_GRIDLIST)
            continue;
        if (grid) {
            if (m_host->IsSheet())
                grid->RequestPending = 1;
            else
                grid->PresetValues = OpenParams;
        }
        PostMessage(control, WM_DATACHANGE, MT_REFRESH, 0);
    }
    if (firstFill == 1)
        RunInitialCalculations();
    if (firstChild)
        RunMessageQueue(InitialMessages, firstChild);
}

bool PanelEngine::queryFirstValue(const QString &sql, QString *value, const QString &values)
{
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = sql;
    request.Contents = values;
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return false;
    DataReplyDocument doc;
    if (!ReadDataReply(reply.DataXml, &doc))
        return false;
    bool found = false;
    *value = doc.firstValue(&found);
    return found;
}

void PanelEngine::SubstituteMacros(const QString &target, const QString &expression)
{
    const QString lower = expression.toLower();
    bool sourceRead = false;
    QString source;
    const auto sourceValue = [&]() {
        if (!sourceRead) {
            source = GetControlValue(ExtractParamNames(expression));
            sourceRead = true;
        }
        return source;
    };
    const auto targetEmpty = [&]() { return GetControlValue(target).isEmpty(); };
    const QString date = QStringLiteral("yyyy-MM-dd");
    const QString dateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    if (expression.contains(QStringLiteral("$^")))
        SetControlValue(target, ToChineseMoneyText(sourceValue()));
    if (expression.contains(QStringLiteral("$0^")))
        SetControlValue(target, ToChineseMoneyTextNoSuffix(sourceValue()));
    if (expression.contains(QStringLiteral("%^")))
        SetControlValue(target, ToChineseDigits(sourceValue()));
    if (lower.contains(QStringLiteral("#^date()")))
        SetControlValue(target, QDate::currentDate().toString(date));
    if (lower.contains(QStringLiteral("#^nulldate()")) && targetEmpty())
        SetControlValue(target, QDate::currentDate().toString(date));
    if (lower.contains(QStringLiteral("#^datetime()")))
        SetControlValue(target, QDateTime::currentDateTime().toString(dateTime));
    if (lower.contains(QStringLiteral("#^nulldatetime()")) && targetEmpty())
        SetControlValue(target, QDateTime::currentDateTime().toString(dateTime));
    if (lower.contains(QStringLiteral("@^pym(")))
        SetControlValue(target, GetPinyinInitials(sourceValue()));
    if (lower.contains(QStringLiteral("@^curuser()")))
        SetControlValue(target, g_strUserName);
    if (lower.contains(QStringLiteral("@^nullcuruser(")) && targetEmpty())
        SetControlValue(target, g_strUserName);
    if (lower.contains(QStringLiteral("@^nulltrue")) && targetEmpty())
        SetControlValue(target, QStringLiteral("1"));
    if (lower.contains(QStringLiteral("@^nullfalse")) && targetEmpty())
        SetControlValue(target, QStringLiteral("0"));
}

void PanelEngine::RunFieldCalculations()
{
    QList<XmlItem> items;
    if (!ReadXmlItems(FieldCalculations, &items))
        return;
    const QString date = QStringLiteral("yyyy-MM-dd");
    const QString dateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    for (const XmlItem &item : items) {
        const QString formula = item.text;
        const QString result = item.attribute(QStringLiteral("RESULT"));
        const int engine = item.intAttribute(QStringLiteral("ENGINE"));
        if (engine == 1) {
            if (formula.indexOf(u' ', 1) < 1)
                continue;
            QString value;
            if (queryFirstValue(formula, &value))
                SetControlValue(result, value);
        } else if (engine == 2) {
            const QString lower = formula.toLower();
            const auto empty = [&]() { return GetControlValue(result).isEmpty(); };
            if (lower.contains(QStringLiteral("#^date()")))
                SetControlValue(result, QDate::currentDate().toString(date));
            if (lower.contains(QStringLiteral("#^nulldate()")) && empty())
                SetControlValue(result, QDate::currentDate().toString(date));
            if (lower.contains(QStringLiteral("#^datetime()")))
                SetControlValue(result, QDateTime::currentDateTime().toString(dateTime));
            if (lower.contains(QStringLiteral("#^nulldatetime()")) && empty())
                SetControlValue(result, QDateTime::currentDateTime().toString(dateTime));
            if (lower.contains(QStringLiteral("@^curuser()")))
                SetControlValue(result, g_strUserName);
            if (lower.contains(QStringLiteral("@^nullcuruser("))
                && GetControlValue(result).trimmed().isEmpty())
                SetControlValue(result, g_strUserName);
            if (lower.contains(QStringLiteral("@^nulltrue")) && empty())
                SetControlValue(result, QStringLiteral("1"));
            if (lower.contains(QStringLiteral("@^nullfalse")) && empty())
                SetControlValue(result, QStringLiteral("0"));
        }
    }
}

void PanelEngine::RunInitialCalculations()
{
    QList<XmlItem> items;
    if (!ReadXmlItems(InitialCalculations, &items))
        return;
    for (const XmlItem &item : items) {
        const QString result = item.attribute(QStringLiteral("RESULT"));
        switch (item.intAttribute(QStringLiteral("ENGINE"))) {
        case 0:
            SetControlValue(result, EvalJavaScript(item.text));
            break;
        case 1: {
            QString value;
            if (queryFirstValue(item.text, &value))
                SetControlValue(result, value);
            break;
        }
        case 2:
            SubstituteMacros(result, item.text);
            break;
        default:
            break;
        }
    }
}
