#include "data/WordData.h"

#include "data/CADORecordset.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "data/KeyValueList.h"
#include "data/SessionContext.h"
#include "data/StatementLiteral.h"
#include "data/StatementUnit.h"
#include "foundation/BuiltIns.h"
#include "foundation/SafeLiteral.h"
#include "foundation/ScriptEval.h"
#include "foundation/WholeWords.h"
#include "platform/db/AdoTypes.h"
#include "platform/XmlShape.h"
#include "platform/XmlText.h"

#include <QDomDocument>

namespace {

// The deepest nesting of the parameter document's elements (grids within grids, their FIELDSET
// and its expressions): each level of grids opens a record set per row of the level above, and
// the document's reader recurses once per level.
constexpr int kMaxWordDocumentDepth = 32;
// A grid takes eight attributes.
constexpr int kMaxWordAttributes = 64;

// Dates and character types take quoted values in a filter.
bool isQuotedType(int type)
{
    return type == 7 || type == 129 || type == 130 || type == 133 || type == 134 || type == 135
        || (type >= 200 && type <= 203);
}

// "NAME:bookmark" names the column NAME; a ":" in first place is part of the name.
QString columnName(const QString &columnEntry)
{
    const int colon = columnEntry.indexOf(u':');
    return colon > 0 ? columnEntry.left(colon) : columnEntry;
}

// One filter term: quoted types take the value quoted (quotes doubled); others take it bare only
// when it is a number.
QString filterTerm(const QString &field, int type, const QString &value)
{
    const bool quoted = isQuotedType(type) || !IsPlainNumber(value);
    return field + u'=' + (quoted ? SqlStringLiteral(value) : value);
}

// The filter of the focus row: each field of keyFields (";"-separated, as the grid keeps them)
// equal to its value from the key-value list keyValues, in order, joined by "and". False when a
// field is not a column of the record set (names compare in any case) or has no value.
bool focusRowFilter(CADORecordset &rs, const QString &keyFields, const QString &keyValues,
                    QString *filter)
{
    const QStringList fields = keyFields.split(u';', Qt::SkipEmptyParts);
    const QList<KeyListValue> values = ReadKeyValueList(keyValues);
    if (fields.isEmpty() || values.size() < fields.size())
        return false;
    QStringList terms;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const int column = rs.GetFieldIndex(fields.at(k).trimmed());
        if (column < 0)
            return false;
        terms.append(filterTerm(rs.GetFieldName(column), rs.GetFieldTypeAt(column), values.at(k).text));
    }
    *filter = terms.join(QStringLiteral(" and "));
    return true;
}

QDomElement childByNameAnyCase(const QDomElement &parent, const QString &name)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName().compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return QDomElement();
}

bool fillGrid(CLocalDataService &service, const SessionContext &session, const QDomElement &parameter,
              QDomDocument &reply, QDomElement grid, const QString &link, QStringList &changed,
              QString *failure);

// Opens the statement a grid of the document runs. One a grid or the window answered for (filled
// there) comes with its filter macros, which stand for no condition here. A designer's statement
// comes with the values of its "?name" parameters beside it (VALUES): they go to the engine
// beside the statement, bound as values, and the built-ins with them. False, with the reason in
// failure, when a value cannot stand where its reference does or the statement fails.
bool openGridStatement(CLocalDataService &service, const SessionContext &session, const QDomElement &parameter,
                       CADORecordset &rs, QString *failure)
{
    const QString ctrl = parameter.attribute(QStringLiteral("CTRL"));
    bool opened = false;
    if (!parameter.hasAttribute(QStringLiteral("VALUES"))) {
        opened = rs.OpenQuery(ExpandFilterMacros(ctrl, QString()));
    } else {
        const ParamLiteral literal = StatementLiteral(service.Connection());
        const BoundScript statement =
            BindScript(ctrl,
                       {ContentsValues(parameter.attribute(QStringLiteral("VALUES"))).lookup(), {},
                        SessionBuiltIns(session), FilterMacros(ctrl, QString(), literal)},
                       service.Connection(), nullptr, failure);
        if (!failure->isEmpty())
            return false;
        opened = rs.OpenDesigned(statement);
    }
    if (!opened) {
        *failure = rs.GetLastError();
        if (failure->isEmpty())
            *failure = QStringLiteral("查询失败: %1").arg(ctrl);
    }
    return opened;
}

QDomElement replyGrid(QDomDocument &reply, const QDomElement &parameter)
{
    QDomElement grid = reply.createElement(QStringLiteral("GRID"));
    for (const QString &name : {QStringLiteral("FIELD"), QStringLiteral("DOT"), QStringLiteral("SPLIT")})
        grid.setAttribute(name, parameter.attribute(name));
    return grid;
}

// changed collects the columns whose values lost characters XML cannot carry. False, with the
// reason in failure, when a statement of the grid or of a grid nested in it is refused or fails: a
// document of the template's placeholders is no output.
bool fillGrid(CLocalDataService &service, const SessionContext &session, const QDomElement &parameter,
              QDomDocument &reply, QDomElement grid, const QString &link, QStringList &changed,
              QString *failure)
{
    CADORecordset rs(&service.Connection());
    if (!openGridStatement(service, session, parameter, rs, failure))
        return false;
    const QString key = parameter.attribute(QStringLiteral("Key"));
    const QString val = parameter.attribute(QStringLiteral("Val"));
    if (key.isEmpty() && val.isEmpty()) {
        // A link the record set refuses (a Related text that is no condition) is no output.
        if (!link.isEmpty() && !rs.SetFilter(link)) {
            *failure = rs.GetLastError();
            return false;
        }
    } else {
        QString filter;
        if (!focusRowFilter(rs, key, val, &filter)) {
            // The focus row cannot be named: no row rather than every row.
            grid.setAttribute(QStringLiteral("RCNT"), QStringLiteral("0"));
            return true;
        }
        rs.SetFilter(filter);
    }
    grid.setAttribute(QStringLiteral("RCNT"), QString::number(rs.GetRecordCount()));

    const QStringList columnEntries =
        parameter.attribute(QStringLiteral("FIELD")).split(u';', Qt::SkipEmptyParts);
    // Computed columns; the editor's help spells the element "FieldSet".
    const QDomElement fieldSet = childByNameAnyCase(parameter, QStringLiteral("FIELDSET"));
    QList<QDomElement> nested;
    for (QDomElement e = parameter.firstChildElement(QStringLiteral("GRID")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("GRID")))
        nested.append(e);

    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        QDomElement row = reply.createElement(QStringLiteral("ROW"));
        QDomElement col = reply.createElement(QStringLiteral("COL"));
        for (const QString &columnEntry : columnEntries) {
            const QString name = columnName(columnEntry);
            // Two decimals and dates alone, as the document shows them; an empty value prints empty
            // (the field text of a NULL number is the 0 that statements using it expect).
            QString value = rs.IsFieldNull(name) ? QString() : rs.GetFieldText(name, 2, 0);
            const QDomElement expression = fieldSet.isNull() ? QDomElement() : childByNameAnyCase(fieldSet, name);
            if (!expression.isNull()) {
                // The value is bound in the script's scope, with the built-ins of the session asking
                // (the server has no user of its own), in one pass over the expression; a
                // reference to another name, or one where no value can stand, keeps the field text.
                // A text column's value is a string there, also when it reads as a number.
                QStringList unfilled;
                QString refusal;
                ScriptBindings bindings;
                const QString script = FillReferences(
                    expression.text(),
                    {[&name, &value](const QString &reference) {
                         // Names match in any case, as the field list's do.
                         return reference.compare(name, Qt::CaseInsensitive) == 0 ? std::optional<QString>(value)
                                                                                  : std::nullopt;
                     },
                     {}, SessionBuiltIns(session), {}, adodb::IsTextType(rs.GetFieldType(name))},
                    ParamLiteral::Script, &unfilled, &refusal, &bindings);
                if (unfilled.isEmpty() && refusal.isEmpty()) {
                    ScriptEnd end = ScriptEnd::Done;
                    value = EvalFilledJavaScript(script, bindings, &service.Stop(), &end);
                    // A value whose script did not finish is no output (nor is any after it: the
                    // request was stopped).
                    if (const QString why = ScriptEndText(end); !why.isEmpty()) {
                        *failure = QStringLiteral("字段%1的计算表达式%2,没有输出数据").arg(name, why);
                        return false;
                    }
                }
            }
            QDomElement cell = reply.createElement(name);
            bool leftOut = false;
            cell.appendChild(reply.createTextNode(XmlCarriableText(value, &leftOut)));
            if (leftOut && !changed.contains(name))
                changed.append(name);
            col.appendChild(cell);
        }
        row.appendChild(col);
        QDomElement ctrl = reply.createElement(QStringLiteral("CTRL"));
        for (const QDomElement &child : std::as_const(nested)) {
            QStringList terms;
            for (const QString &pair : child.attribute(QStringLiteral("Related")).split(u';', Qt::SkipEmptyParts)) {
                const QString parent = pair.section(u'=', 0, 0).trimmed();
                const QString own = pair.section(u'=', 1).trimmed();
                terms.append(filterTerm(own, rs.GetFieldType(parent), rs.GetFieldText(parent, 6, 1)));
            }
            QDomElement childGrid = replyGrid(reply, child);
            if (!fillGrid(service, session, child, reply, childGrid, terms.join(QStringLiteral(" and ")), changed,
                          failure))
                return false;
            ctrl.appendChild(childGrid);
        }
        row.appendChild(ctrl);
        grid.appendChild(row);
    }
    return true;
}

} // namespace

void HandleWordData(CLocalDataService &service, CSendData &request, CGetData &reply,
                    const SessionContext &session)
{
    if (const QString refusal = XmlShapeRefusal(request.TableName, {kMaxWordDocumentDepth, kMaxWordAttributes});
        !refusal.isEmpty()) {
        reply.Status = 0;
        reply.Message = QStringLiteral("Word输出的参数文档%1,超过上限,没有执行").arg(refusal);
        return;
    }
    QDomDocument parameters;
    if (!parameters.setContent(request.TableName)) {
        reply.Status = 0;
        reply.Message.clear();
        return;
    }
    QDomDocument document;
    QDomElement word = document.createElement(QStringLiteral("WORD"));
    document.appendChild(word);
    QStringList changed;
    // The grids' statements only read: together they run as one unit that only reads, whatever
    // their texts, judged as the engine receives them.
    QStringList statements;
    const QDomNodeList grids = parameters.elementsByTagName(QStringLiteral("GRID"));
    for (int i = 0; i < grids.size(); ++i)
        statements.append(grids.at(i).toElement().attribute(QStringLiteral("CTRL")));
    CGetData read;
    RunReadingUnit(service, statements.join(QStringLiteral(";\n")), read, [&] {
        for (QDomElement grid = parameters.documentElement().firstChildElement(QStringLiteral("GRID"));
             !grid.isNull(); grid = grid.nextSiblingElement(QStringLiteral("GRID"))) {
            QDomElement out = replyGrid(document, grid);
            if (!fillGrid(service, session, grid, document, out, QString(), changed, &read.Message))
                return;
            word.appendChild(out);
        }
        read.Status = 1;
    });
    if (read.Status != 1) {
        reply.Status = 0;
        reply.Message = read.Message;
        return;
    }
    // The columns whose values lost characters, for the client to tell the user.
    if (!changed.isEmpty())
        word.setAttribute(QStringLiteral("CHANGED"), changed.join(u';'));
    reply.TotalsXml = document.toString(-1);
    reply.Status = 1;
}
