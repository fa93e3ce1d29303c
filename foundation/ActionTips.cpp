/*
 * Runs the checks that decide whether an action may go on. RunActionTips and RunTips select rows
 * of a tip list by moment, EvaluateTip gets a result for a row from a script or a query, and
 * ShowTip turns that result into a dialog and an answer. True means go on throughout; the first
 * false ends the list, so later rows are neither evaluated nor shown.
 */
#include "foundation/ActionTips.h"

#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "foundation/DebugText.h"
#include "foundation/ParamFilling.h"
#include "foundation/QueryRequest.h"
#include "foundation/ScriptEval.h"
#include "foundation/XmlItems.h"

#include <QXmlStreamReader>

namespace {

constexpr int kActionMoment = 9;

// The text of the first cell of the first ROW of a record-set document; empty without rows.
QString firstCellText(const QString &dataXml)
{
    QXmlStreamReader reader(dataXml);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("ROW")) {
            if (reader.readNextStartElement())
                return reader.readElementText(QXmlStreamReader::IncludeChildElements);
            return {};
        }
        // The field descriptions are stepped over whole. Otherwise the reader would go inside one,
        // and the false returned at its end tag would end the loop before a ROW is reached.
        if (reader.name() == QLatin1String("FIELD"))
            reader.skipCurrentElement();
    }
    return {};
}

} // namespace

bool RunActionTips(const QString &tipList, QObject *window)
{
    if (tipList.isEmpty())
        return true;
    return RunTips(kActionMoment, tipList, window);
}

bool RunTips(int moment, const QString &tipList, QObject *window)
{
    if ((moment < 0 || moment > 4) && moment != kActionMoment)
        return true;
    if (tipList.isEmpty())
        return true;
    QList<XmlItem> items;
    if (!ReadXmlItems(tipList, &items))
        return true;
    for (const XmlItem &item : items) {
        // Rows of other moments are passed over before their statement is evaluated, so they cost
        // no script run or query.
        if (item.intAttribute(QStringLiteral("TIME")) != moment)
            continue;
        if (!EvaluateTip(item.text, item.intAttribute(QStringLiteral("TIPCONDITION")),
                         item.intAttribute(QStringLiteral("TIPTYPE")),
                         item.attribute(QStringLiteral("TIPCONTENTS")),
                         item.intAttribute(QStringLiteral("ENGINE")), window))
            return false;
    }
    return true;
}

bool EvaluateTip(const QString &statement, int tipCondition, int tipType,
                 const QString &tipContents, int engine, QObject *window)
{
    switch (engine) {
    case 0: {
        // The window's values and the built-ins are bound in the check's scope; a "?" of the
        // designer's that no value took stops it (one inside a value does not).
        const FilledText script = FillDesignerText(statement, WindowValueLookup(window), ParamLiteral::Script, true);
        // A refusal brings its own text for the debug output; a marker left over is reported with
        // the unfilled statement instead.
        if (!script.refusal.isEmpty() || script.markerLeft) {
            SendDebugText(script.refusal.isEmpty() ? QStringLiteral("参数替换不全,请检查参数设置\r\n") + statement
                                                   : script.refusal);
            return false;
        }
        bool evaluated = false;
        const QString result = EvalFilledJavaScript(script.text, script.bindings, &evaluated);
        // A check that cannot be evaluated stops the action, as a failed query does.
        if (!evaluated)
            return false;
        // A script has no record count, so hasRecords is fixed to false: tipCondition 2 does not
        // apply here and 3 applies whatever the result is.
        return ShowTip(tipCondition, false, window, result, tipType, tipContents);
    }
    case 1: {
        const QString filled = SubstituteParamsFromWindow(statement, window, ParamLiteral::Sql);
        // This tests the whole filled text, so a "?" at any place in it stops the action before a
        // query is sent.
        if (filled.contains(u'?')) {
            SendDebugText(QStringLiteral("参数替换不全,请检查参数设置\r\n") + filled);
            return false;
        }
        if (filled.isEmpty())
            return false;
        QueryReply reply;
        if (!SendQueryRequest(filled, 1, &reply) || reply.Status != 1)
            return false;
        return ShowTip(tipCondition, reply.RecordCount > 0, window, firstCellText(reply.DataXml),
                       tipType, tipContents);
    }
    default:
        return false;
    }
}

// True also when the condition does not hold, without a dialog. With tipCondition 2 and tipType 1,
// a query that found 5 records shows the warning and gives false; one that found none gives true.
bool ShowTip(int tipCondition, bool hasRecords, QObject *window, const QString &resultText,
             int tipType, const QString &tipContents)
{
    bool applies = false;
    switch (tipCondition) {
    case 0: applies = LeadingInt(resultText) == 0; break;
    case 1: applies = LeadingInt(resultText) != 0; break;
    case 2: applies = hasRecords; break;
    case 3: applies = !hasRecords; break;
    // An unknown condition leaves applies false, so the row lets the action go on.
    default: break;
    }
    if (!applies)
        return true;
    switch (tipType) {
    case 0:
        return platform::prompt().messageBox(window, tipContents, QStringLiteral("提示"),
                                             platform::MB_YESNO)
            == platform::IDYES;
    case 1:
        platform::prompt().messageBox(window, tipContents, QStringLiteral("警告"),
                                      platform::MB_OK);
        return false;
    // An unknown tip type shows nothing and does not stop the action, even though the condition
    // holds.
    default:
        return true;
    }
}
