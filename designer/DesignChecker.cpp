#include "designer/DesignChecker.h"

#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "data/CDlgFile1.h"
#include "data/ObjectArchive.h"
#include "foundation/ControlKinds.h"
#include "foundation/ParamFilling.h"
#include "foundation/SafeLiteral.h"
#include "foundation/ScriptEval.h"
#include "foundation/WholeWords.h"
#include "foundation/XmlItems.h"
#include "platform/Prompt.h"

#include <QWidget>
#include <QXmlStreamReader>

namespace {

const QString kNoResult = QStringLiteral("表达式无计算结果");

QString fieldText(CADORecordset &rs, const QString &name)
{
    QString value;
    rs.GetFieldString(name, value);
    return value;
}

int fieldInt(CADORecordset &rs, const QString &name)
{
    int value = 0;
    rs.GetFieldInt(name, value);
    return value;
}

} // namespace

DesignChecker::DesignChecker(SharedConnection connection, QWidget *owner)
    : m_connection(connection), m_owner(owner)
{
}

bool DesignChecker::RunStatement(const QString &sql, QString *error)
{
    if (sql.trimmed().isEmpty())
        return true;
    // One piece of work: the statement in a transaction of its own, rolled back at once, so that
    // its changes go, an engine that aborts a transaction at an error goes on with the next one,
    // and no transaction stays open while the failure is asked about.
    const ConnectionUse db = m_connection.Use();
    if (db->BeginTrans() <= 0) {
        // Without a transaction the statement's changes would stay: it is not run.
        if (error)
            *error = db->GetLastError();
        return false;
    }
    bool ok = false;
    {
        CADORecordset rs(&*db);
        ok = rs.OpenQuery(sql);
        if (!ok && error)
            *error = rs.GetLastError();
    }
    db->RollbackTrans();
    return ok;
}

std::unique_ptr<CADORecordset> DesignChecker::readRows(const QString &sql, QString *error)
{
    const ConnectionUse db = m_connection.Use();
    auto rs = std::make_unique<CADORecordset>(&*db);
    if (rs->OpenQuery(sql))
        return rs;
    if (error)
        *error = rs->GetLastError();
    return nullptr;
}

bool DesignChecker::TestStatement(const QString &text, QString *error)
{
    const QString filled = FillParamDefaults(text);
    return filled.isEmpty() || RunStatement(filled, error);
}

bool DesignChecker::TestExpression(const QString &text)
{
    QString expression = text;
    for (const QString &name : ExtractParamNames(text).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        ReplaceWholeWord(expression, QLatin1Char('?') + name, QStringLiteral("1"), 0);
    const QString result = EvalJavaScript(expression);
    // An infinite number comes out as "inf" or "-inf".
    return !result.isEmpty() && result != QLatin1String("inf") && result != QLatin1String("-inf");
}

bool DesignChecker::TestMessageList(const QString &list)
{
    QList<XmlItem> items;
    if (list.isEmpty() || !ReadXmlItems(list, &items))
        return true;
    for (const XmlItem &item : items) {
        const int condition = item.intAttribute(QStringLiteral("SENDCON"));
        if ((condition == 1 || condition == 2) && !TestExpression(item.text))
            return false;
    }
    return true;
}

bool DesignChecker::skip(const QString &text)
{
    if (platform::prompt().messageBox(m_owner, text, QStringLiteral("提示"), platform::MB_YESNO)
        == platform::IDYES)
        return true;
    m_stopped = true;
    return false;
}

bool DesignChecker::designFailure(const QString &error, const QString &control, const QString &source)
{
    return skip(QStringLiteral("%1\r\nID:%2\r\n节点名称:%3\r\n控件:%4\r\n错误来源:%5\r\n是否跳过?")
                    .arg(error)
                    .arg(m_id)
                    .arg(m_nodeName, control, source));
}

bool DesignChecker::statementSlot(const QString &text, const QString &control, const QString &source,
                                  bool fixedListAllowed)
{
    if (text.isEmpty())
        return true;
    // A fixed item list ("A;B") is no statement.
    if (fixedListAllowed && FillParamDefaults(text).contains(QLatin1Char(';')))
        return true;
    QString error;
    return TestStatement(text, &error) || designFailure(error, control, source);
}

bool DesignChecker::messageSlot(const QString &text, const QString &control, const QString &source)
{
    return TestMessageList(text) || designFailure(kNoResult, control, source);
}

bool DesignChecker::checkListSlot(const QString &text, const QString &control, const QString &source,
                                  bool statementsOnly)
{
    QList<XmlItem> items;
    if (text.isEmpty() || !ReadXmlItems(text, &items))
        return true;
    for (const XmlItem &item : items) {
        const int engine = item.intAttribute(QStringLiteral("ENGINE"));
        QString error;
        bool passed = true;
        if (engine == 1)
            passed = TestStatement(item.text, &error);
        else if (engine == 0 && !statementsOnly) {
            passed = TestExpression(item.text);
            error = kNoResult;
        }
        if (!passed && !designFailure(error, control, source))
            return false;
    }
    return true;
}

bool DesignChecker::gridRules(const QString &table, const QString &column, const QString &control,
                              const QString &source)
{
    const std::unique_ptr<CADORecordset> rs =
        readRows(QStringLiteral("select * from %1 where ID=%2 and CtrlName=%3")
                     .arg(table)
                     .arg(m_id)
                     .arg(SqlStringLiteral(control)),
                 nullptr);
    if (!rs)
        return true;
    for (; !rs->IsEOF(); rs->MoveNext())
        if (!statementSlot(fieldText(*rs, column), control, source))
            return false;
    return true;
}

bool DesignChecker::gridRowOperations(const QString &text, const QString &control)
{
    struct Operation {
        QString sql, verify, message;
    };
    QList<Operation> operations;
    ForEachXmlItem(text, [&operations](QXmlStreamReader &reader) {
        Operation op;
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (name == QLatin1String("SQL"))
                op.sql = value;
            else if (name == QLatin1String("VERIFY"))
                op.verify = value;
            else if (name == QLatin1String("MESSAGE"))
                op.message = value;
        }
        operations.append(op);
    });
    for (const Operation &op : operations)
        if (!statementSlot(op.sql, control, QStringLiteral("表格列操作数据源"))
            || !checkListSlot(op.verify, control, QStringLiteral("表格列操作前验证"))
            || !messageSlot(op.message, control, QStringLiteral("表格列操作消息")))
            return false;
    return true;
}

bool DesignChecker::CheckWindowDesign(const CDlgFile1 &root, int id, const QString &nodeName)
{
    m_id = id;
    m_nodeName = nodeName;
    const QString name = root.Str1;
    if (!statementSlot(root.Str3, name, QStringLiteral("对话框数据源"))
        || !statementSlot(root.Str8, name, QStringLiteral("自定义编号字段"))
        || !checkListSlot(root.Str10, name, QStringLiteral("操作前验证"), true)
        || !checkListSlot(root.Str11, name, QStringLiteral("字段计算"), true))
        return false;
    return CheckControlRecords(root.Children);
}

bool DesignChecker::CheckControlRecords(const std::vector<std::unique_ptr<CDlgFile1>> &records)
{
    const QString message = QStringLiteral("消息表达式");
    for (const auto &record : records) {
        if (!record)
            continue;
        const CDlgFile1 &r = *record;
        const QString &name = r.Str1;
        bool go = true;
        switch (r.Kind) {
        case CK_STATIC:
            go = statementSlot(r.Str3, name, QStringLiteral("静态控件数据源"))
                && messageSlot(r.Str5, name, message);
            break;
        case CK_GROUP:
            // The controls a group box holds are tested like the window's own.
            go = CheckControlRecords(r.Children);
            break;
        case CK_EDIT:
            if (!r.Str4.isEmpty()) {
                if (r.Int8 == 0)
                    go = TestExpression(r.Str4) || designFailure(kNoResult, name, QStringLiteral("验证规则"));
                else if (r.Int8 == 1)
                    go = statementSlot(r.Str4, name, QStringLiteral("验证规则"));
            }
            go = go && statementSlot(r.Str6, name, QStringLiteral("辅助数据源"))
                && messageSlot(r.Str5, name, message);
            break;
        case CK_CHECK:
            go = messageSlot(r.Str5, name, message);
            break;
        case CK_LISTBOX:
            go = statementSlot(r.Str2, name, QStringLiteral("下拉选项数据源"), true)
                && messageSlot(r.Str3, name, message);
            break;
        case CK_DATETIME:
            go = messageSlot(r.Str2, name, message);
            break;
        case CK_GRID:
            go = statementSlot(r.Str2, name, QStringLiteral("表格数据源"))
                && statementSlot(r.Str6, name, QStringLiteral("自定义自动编号规则"))
                && messageSlot(r.Str33, name, QStringLiteral("换行消息表达式"))
                && messageSlot(r.Str34, name, QStringLiteral("双击消息表达式"))
                && checkListSlot(r.Str19, name, QStringLiteral("操作前验证"))
                && gridRules(QStringLiteral("SQLCal"), QStringLiteral("Command"), name,
                             QStringLiteral("SQL计算"))
                && gridRules(QStringLiteral("TheTrigger"), QStringLiteral("SQLText"), name,
                             QStringLiteral("触发器"))
                && gridRowOperations(r.Str32, name);
            break;
        case CK_RADIO:
        case CK_LISTCTRL:
        case CK_OBJECTHTML:
            go = messageSlot(r.Str3, name, message);
            break;
        case CK_BUTTON:
            go = statementSlot(r.Str3, name, QStringLiteral("按钮执行语句"))
                && messageSlot(r.Str8, name, QStringLiteral("按钮消息表达式"))
                && checkListSlot(r.Str5, name, QStringLiteral("按钮操作前验证"));
            break;
        case CK_TABCTRL:
            for (const auto &page : r.Children)
                if (go && page)
                    go = CheckControlRecords(page->Children);
            break;
        case CK_CHART:
            go = statementSlot(r.Str8, name, QStringLiteral("图表执行语句"));
            break;
        case CK_CHECKLISTBOX:
            go = statementSlot(r.Str2, name, QStringLiteral("多项选择框执行语句"), true);
            break;
        case CK_TREE:
            go = statementSlot(r.Str2, name, QStringLiteral("树执行语句"))
                && messageSlot(r.Str11, name, QStringLiteral("树消息表达式"))
                && statementSlot(r.Str13, name, QStringLiteral("树自定义自动编号规则"));
            break;
        case CK_ICONVIEW:
            go = statementSlot(r.Str2, name, QStringLiteral("图形表格数据源"))
                && messageSlot(r.Str4, name, QStringLiteral("图形表格消息表达式"));
            break;
        case CK_GRIDLIST:
            go = statementSlot(r.Str2, name, QStringLiteral("按钮执行语句"));
            break;
        default:
            break;
        }
        if (!go || m_stopped)
            return false;
    }
    return true;
}

bool DesignChecker::walkTable(const QString &table, const QString &column,
                              const std::function<bool(CADORecordset &, QString *)> &fill,
                              const std::function<QString(CADORecordset &)> &place)
{
    QString readError;
    const std::unique_ptr<CADORecordset> rs = readRows(QStringLiteral("select * from ") + table, &readError);
    if (!rs) {
        platform::prompt().messageBox(m_owner, readError, QStringLiteral("提示"), platform::MB_OK);
        return false;
    }
    for (; !rs->IsEOF(); rs->MoveNext()) {
        QString sql = fieldText(*rs, column);
        // Rows without a statement have nothing to test.
        if (sql.trimmed().isEmpty())
            continue;
        if (fill(*rs, &sql))
            sql = FillParamDefaults(sql);
        QString error;
        if (!RunStatement(sql, &error)
            && !skip(QStringLiteral("%1\r\n表:%2\r\n%3\r\n是否跳过?").arg(error, table, place(*rs))))
            return false;
    }
    return true;
}

void DesignChecker::Run()
{
    if (platform::prompt().messageBox(
            m_owner, QStringLiteral("系统监测只监测当前系统连接的本地数据库,您确认要监测本地数据库吗?"),
            QStringLiteral("提示"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    if (!m_connection.Use()->IsOpen()) {
        platform::prompt().messageBox(m_owner, QStringLiteral("本地数据库未正确连接,请连接好本地数据库"),
                                      QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    m_stopped = false;
    auto hasMark = [](const QString &marks) {
        return [marks](CADORecordset &, QString *sql) {
            for (QChar mark : marks)
                if (sql->contains(mark))
                    return true;
            return false;
        };
    };
    auto rulePlace = [](CADORecordset &rs) {
        return QStringLiteral("ID:%1;CtrlName:%2;STime:%3")
            .arg(fieldInt(rs, QStringLiteral("ID")))
            .arg(fieldText(rs, QStringLiteral("CtrlName")))
            .arg(fieldInt(rs, QStringLiteral("STime")));
    };
    const bool walked =
        walkTable(QStringLiteral("Auto"), QStringLiteral("SQLText"), hasMark(QStringLiteral("?")),
                  [](CADORecordset &rs) {
                      return QStringLiteral("AutoID:%1").arg(fieldInt(rs, QStringLiteral("AutoID")));
                  })
        && walkTable(QStringLiteral("SQLCal"), QStringLiteral("Command"), hasMark(QStringLiteral("?")),
                     rulePlace)
        && walkTable(QStringLiteral("TheTrigger"), QStringLiteral("SQLText"),
                     hasMark(QStringLiteral("?~")), rulePlace);
    if (walked) {
        QString error;
        const std::unique_ptr<CADORecordset> rs = readRows(QStringLiteral("select * from model"), &error);
        if (!rs) {
            platform::prompt().messageBox(m_owner, error, QStringLiteral("提示"), platform::MB_OK);
        } else {
            for (; !rs->IsEOF() && !m_stopped; rs->MoveNext()) {
                const int type = fieldInt(*rs, QStringLiteral("NodeType"));
                if (type != 2 && type != 3 && type != 5)
                    continue;
                const auto root = ObjectAs<CDlgFile1>(rs->GetFieldObject(QStringLiteral("ShowObject")));
                if (root)
                    CheckWindowDesign(*root, fieldInt(*rs, QStringLiteral("ID")),
                                      fieldText(*rs, QStringLiteral("NodeName")));
            }
        }
    }
    platform::prompt().messageBox(m_owner, QStringLiteral("核查完毕"), QStringLiteral("提示"),
                                  platform::MB_OK);
}
