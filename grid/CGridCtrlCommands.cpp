// The grid's command table (WM_DATACHANGE / WM_SENDTOWND) for everything that is not a record
// edit: refresh, visibility, filters, values, master/detail, sums, exports and text messages.
#include "grid/CGridCtrl.h"

#include "controls/ControlContract.h"
#include "controls/FilterCondition.h"

#include "foundation/ParamFilling.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/MasterKeys.h"
#include "data/KeyValueList.h"
#include "data/RequestCode.h"
#include "grid/CAdvanceFilter.h"
#include "grid/GridDataText.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "res/Strings.h"
#include "foundation/MessageType.h"
#include "foundation/NumberText.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Session.h"
#include "foundation/WholeWords.h"
#include "foundation/WindowMessages.h"
#include "foundation/ProcessFacts.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

namespace {

// The program's spreadsheet dialogs (CGridCtrl::SetExcelDialogRunner).
std::function<int(CGridCtrl *, int)> &excelDialogRunner()
{
    static std::function<int(CGridCtrl *, int)> runner;
    return runner;
}

QString contentsDocument(const std::function<void(QXmlStreamWriter &)> &body)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    body(writer);
    writer.writeEndElement();
    return text;
}

// The commands through which other controls write the grid's rows or take them away: what a grid
// hidden or disabled by a right refuses. Its statement (MT_GET_SOURCE, which the Word output
// runs, and MT_GET_NAME), the mass text message to its rows, its focus row's keys and sums, and
// the filters that pick which row has the focus hand the rows out too.
bool isRowRoad(int type)
{
    switch (type) {
    case MT_ADD:
    case MT_DELETE:
    case MT_EDIT:
    case MT_OPEN_EDIT_WINDOW:
    case MT_IMPORT_EXCEL:
    case MT_EXPORT_EXCEL:
    case MT_EXPORT_SELECTED:
    case MT_MASS_SMS:
    case MT_GET_SOURCE:
    case MT_GET_NAME:
    case MT_GET_KEY_INFO:
    case MT_SUM_COLUMN:
    case MT_SET_VALUE:
    case MT_UPDATE_ROW:
    case MT_REFRESH_FOCUS_ROW:
    case MT_FUZZY_FILTER:
    case MT_ADVANCED_FILTER:
        return true;
    default:
        return false;
    }
}

} // namespace

LRESULT CGridCtrl::OnDataChange(int type, MessageArgs *args)
{
    MessageArgs empty;
    MessageArgs &a = args ? *args : empty;
    const int focusRow = m_idCurrentCell.row;
    const bool hasFocusRow = focusRow > 0 && focusRow < m_nRows;
    // A grid a right hid or disabled is not used by other controls either: it takes no row in
    // and hands none out.
    if (BarredByRight(this) && isRowRoad(type)) {
        // The asker of the statement gets none, and learns it was not answered.
        if (type == MT_GET_SOURCE) {
            a.Target.clear();
            a.Values.clear();
            a.Delivered = 0;
        }
        if (type == MT_GET_NAME || type == MT_GET_KEY_INFO)
            a.Value.clear();
        return 0;
    }
    // A field of its focus row ("?Grid:field") is answered as if it had none.
    if (BarredByRight(this) && type == MT_GET_VALUE && !a.Param.isEmpty()) {
        a.Value.clear();
        return 0;
    }
    switch (type) {
    case MT_ADD: return OnAdd(a.Value);
    case MT_DELETE: return OnDelete();
    case MT_EDIT: return OnEdit(a.Value);
    case MT_REFRESH:
        // Another row of the master on its page ("0", or the window's own record) is no reason
        // to tell again about the same missing parameters; a new page or a plain refresh is.
        if (GridType == 1 && a.Value != QLatin1String("0") && !a.Value.startsWith(u'<'))
            m_strToldMissingParams.clear();
        // A detail told of its master's new page is refreshed again at once, when the master
        // makes its first row the focus row: that refresh alone loads it (and a detail that
        // cannot load says so once).
        if (GridType == 1 && a.Value == QLatin1String("1") && MasterFocusRowFollows(a.Sender))
            return 1;
        return RefreshFromPageOne(a.Value);
    // As the window functions answer: whether it was visible before, whether it was disabled.
    case MT_SHOW:
    case MT_HIDE: {
        const bool wasVisible = isVisible();
        HandleCommonCommand(this, type);
        return wasVisible ? 1 : 0;
    }
    case MT_ENABLE:
    case MT_DISABLE: {
        const bool wasDisabled = !isEnabled();
        HandleCommonCommand(this, type);
        return wasDisabled ? 1 : 0;
    }
    case MT_FUZZY_FILTER: return OnFuzzyFilter(&a);
    case MT_ADVANCED_FILTER: return OnAdvancedFilter();
    case MT_GOTO_PAGE: return GotoPage(a.Value);
    case MT_SET_VALUE: return OnSetValue(&a);
    case MT_PAGE_UP: return CurrentPage > 1 ? MovePage(CurrentPage - 1) : 0;
    case MT_PAGE_DOWN: return CurrentPage < TotalPages ? MovePage(CurrentPage + 1) : 0;
    case MT_FIRST_PAGE: return CurrentPage > 1 ? MovePage(1) : 0;
    case MT_LAST_PAGE: return CurrentPage < TotalPages ? MovePage(TotalPages) : 0;
    case MT_REQUERY_WITH_VALUES:
        if (GridType != 1)
            return 0;
        RequestPending = 1;
        CurrentPage = 1;
        return RefreshFromPageOne();
    case MT_COLLECT_VALUES:
        if (GridType == 1)
            return 0;
        // The relation comes in Value; a detail grid's refresh sends it in Param.
        a.Value = CollectMasterValues(a.Value.isEmpty() ? a.Param : a.Value);
        return 1;
    case MT_GET_VALUE:
        if (!a.Param.isEmpty()) {
            // A column the grid does not have is no answer: the asker must not take an empty
            // value for it.
            const int column = FindFieldColumnAnyCase(a.Param);
            if (column < 0) {
                a.Delivered = 0;
                return 0;
            }
            if (!hasFocusRow)
                return 0;
            a.Value = GetItemValue(focusRow, column);
            return 1;
        }
        // Relayed to the window; a window that routes the same name back to this grid gets no
        // second relay (it would go round for ever).
        if (m_bRelayingValue)
            return 0;
        m_bRelayingValue = true;
        SendToParent(MT_GET_VALUE, a);
        m_bRelayingValue = false;
        return 1;
    case MT_IMPORT_EXCEL:
    case MT_EXPORT_EXCEL:
    case MT_EXPORT_SELECTED: {
        const int kind = type == MT_IMPORT_EXCEL ? 0 : type == MT_EXPORT_EXCEL ? 1 : 2;
        const auto &run = m_Services.RunExcelDialog ? m_Services.RunExcelDialog : excelDialogRunner();
        if (!run) {
            ShowBox(QStringLiteral("本版本尚未提供电子表格的导入和导出"), QStringLiteral("提示"));
            return 0;
        }
        // The import adds rows: it asks what the add road asks, and a read-only grid takes none.
        if (kind == 0 && !MayImportRows())
            return 0;
        QPointer<CGridCtrl> self(this);
        if (run(this, kind) != 1 || !self)
            return 0;
        if (kind == 0) {
            RequestPending = 1;
            RequestData();
        }
        return 1;
    }
    case MT_GET_KEY_INFO:
        if (GridType == 1)
            return 0;
        a.Value = contentsDocument([this](QXmlStreamWriter &w) {
            w.writeTextElement(QStringLiteral("LIST"), DataList);
            w.writeTextElement(QStringLiteral("KEY"), DataKeyField);
            w.writeTextElement(QStringLiteral("VAL"), GetFocusKeyValues());
        });
        return 1;
    case MT_GET_NAME:
        if (GridType == 1)
            return 0;
        a.Value = WorkingSQL;
        return 1;
    case MT_SET_READONLY: ROnly = 1; return 0;
    case MT_SET_NOADD: NoAdd = 1; return 0;
    case MT_SET_NODELETE: NoDelete = 1; return 0;
    case MT_RELOAD: RequestData(); return 0;
    case MT_SUM_COLUMN: return OnSumColumn(a.Value);
    case MT_OPEN_EDIT_WINDOW: return OnOpenEditWindow();
    case MT_MASS_SMS: {
        // The statement of the page the grid last asked for, as designed, with its values and
        // filter beside it; a grid that asked for none sends nothing.
        if (!m_pLastPageRequest || m_pLastPageRequest->Sql.isEmpty())
            return 0;
        // The parameter names the phone field and the text: without either nothing could go.
        const qsizetype at = a.Value.indexOf(u'@');
        if (at <= 0 || at == a.Value.size() - 1) {
            ShowBox(QStringLiteral("群发短信的参数应为\"号码字段@短信内容\",短信没有发送"), QStringLiteral("提示"));
            return 0;
        }
        CSendData request;
        request.Command = REQ_SEND_SMS_LIST;
        request.CtrlName = Name;
        request.Param = OwnerWindowID;
        request.Sql = m_pLastPageRequest->Sql;
        request.Contents = m_pLastPageRequest->Contents;
        request.Filter = m_pLastPageRequest->Filter;
        request.KeyField = a.Value;
        // The messages are stored in the outbox: it waits as a save does.
        return SendGridRequest(TAG_MASS_SMS, request) ? 1 : 0;
    }
    case MT_UPDATE_ROW: return OnUpdateRow();
    case MT_GET_SOURCE:
        // The statement as the grid last asked for its page, its values beside it.
        a.Target = m_pLastPageRequest ? m_pLastPageRequest->Sql : QString();
        a.Values = m_pLastPageRequest ? m_pLastPageRequest->Contents : QString();
        a.Delivered = 0;
        if (GridType == 1) {
            a.Value = RelationRegulation;
            a.Delivered = 2;
            return 1;
        }
        if (a.Param == QLatin1String("1") && hasFocusRow) {
            a.Param = DataKeyField;
            a.Value = GetFocusKeyValues();
            a.Delivered = 1;
            return 1;
        }
        return 0;
    case MT_REFRESH_FOCUS_ROW: {
        const QString keys = GetFocusKeyValues();
        if (keys.isEmpty() || DataList.isEmpty())
            return 0;
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = BuildKeySelectSql(DataList, DataKeyField, keys);
        request.BinaryAsBuffers = 0;
        PostGridRequest(TAG_FOCUS_ROW, request, focusRow);
        return 1;
    }
    default:
        return 0;
    }
}

bool CGridCtrl::MasterFocusRowFollows(const QObject *sender) const
{
    const auto *master = qobject_cast<const CGridCtrl *>(sender);
    return master && master != this && master->Name == MastDataName && master->GetRowCount() > 1
        && master->GetFocusCell().row != 1;
}

LRESULT CGridCtrl::RefreshFromPageOne(const QString &masterRecord)
{
    RequestPending = 1;
    CurrentPage = 1;
    if (GridType == 1) {
        FilterText.clear();
        // A window whose detail binding lists this grid sends its own record.
        KeyConditionText = MasterValuesFromRecord(masterRecord);
        if (KeyConditionText.isEmpty()) {
            MessageArgs args;
            args.Target = MastDataName;
            args.Param = RelationRegulation;
            args.Sender = this;
            QPointer<CGridCtrl> self(this);
            SendToParent(MT_COLLECT_VALUES, args);
            if (!self)
                return 1;
            KeyConditionText = args.Value;
        }
    }
    RequestData();
    return 1;
}

QString CGridCtrl::MasterValuesFromRecord(const QString &dataXml) const
{
    if (!dataXml.startsWith(u'<'))
        return {};
    QDomDocument doc;
    if (!doc.setContent(dataXml))
        return {};
    const QDomElement root = doc.documentElement();
    const QDomElement row = root.firstChildElement(QStringLiteral("ROW"));
    if (row.isNull())
        return {};
    // Field names of result documents are compared without regard to case.
    const auto typeOf = [&root](const QString &field) {
        for (QDomElement col = root.firstChildElement(QStringLiteral("FIELD")).firstChildElement(QStringLiteral("COL"));
             !col.isNull(); col = col.nextSiblingElement(QStringLiteral("COL")))
            if (col.text().compare(field, Qt::CaseInsensitive) == 0)
                return col.attribute(QStringLiteral("TYPE"));
        return QString();
    };
    const auto valueOf = [&row](const QString &field) {
        for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement())
            if (cell.tagName().compare(field, Qt::CaseInsensitive) == 0)
                return cell.text();
        return QString();
    };
    QStringList masters, details;
    SplitRelation(RelationRegulation, &masters, &details);
    return contentsDocument([&](QXmlStreamWriter &w) {
        for (int i = 0; i < masters.size(); ++i) {
            w.writeStartElement(QStringLiteral("ITEM"));
            w.writeAttribute(QStringLiteral("KEY"), details.at(i));
            const QString type = typeOf(masters.at(i));
            if (!type.isEmpty())
                w.writeAttribute(QStringLiteral("TYPE"), type);
            w.writeCharacters(valueOf(masters.at(i)));
            w.writeEndElement();
        }
    });
}

QString CGridCtrl::CollectMasterValues(const QString &relation) const
{
    QStringList masters, details;
    SplitRelation(relation, &masters, &details);
    const int focusRow = m_idCurrentCell.row;
    const bool hasFocusRow = focusRow > 0 && focusRow < m_nRows;
    return contentsDocument([&](QXmlStreamWriter &w) {
        for (int i = 0; i < masters.size(); ++i) {
            w.writeStartElement(QStringLiteral("ITEM"));
            w.writeAttribute(QStringLiteral("KEY"), details.at(i));
            const int col = FindFieldColumn(masters.at(i));
            if (col >= 0)
                w.writeAttribute(QStringLiteral("TYPE"), QString::number(GetCell(0, col)->fieldType));
            w.writeCharacters(hasFocusRow ? GetFieldValue(masters.at(i), focusRow) : QString());
            w.writeEndElement();
        }
    });
}

LRESULT CGridCtrl::OnFuzzyFilter(MessageArgs *args)
{
    // A typed value can only be a value: quotes are doubled where it stands quoted, and bare it
    // must be a number; a condition its sender filled is not filled again.
    QString condition;
    const bool taken = FuzzyFilterCondition(
        *args,
        [this](const QString &name) -> std::optional<QString> {
            bool answered = false;
            const QString value = ParentValue(name, &answered);
            return answered ? std::optional<QString>(value) : std::nullopt;
        },
        this, &condition);
    args->Value = condition;
    if (!taken)
        return 0;
    FilterText = condition;
    RequestPending = 1;
    CurrentPage = 1;
    RequestData();
    return 1;
}

LRESULT CGridCtrl::OnAdvancedFilter()
{
    const QString fields = contentsDocument([this](QXmlStreamWriter &w) {
        for (int col = 1; col < m_nCols; ++col) {
            w.writeStartElement(QStringLiteral("ITEM"));
            w.writeAttribute(QStringLiteral("TYPE"), QString::number(GetCell(0, col)->fieldType));
            w.writeCharacters(GetItemText(0, col));
            w.writeEndElement();
        }
    });
    const int allowNull = SQLText.contains(QLatin1String("Filter()")) ? 1 : 0;
    QString condition;
    int result;
    QPointer<CGridCtrl> self(this);
    if (m_Services.RunAdvancedFilter) {
        result = m_Services.RunAdvancedFilter(this, fields, allowNull, &condition);
    } else {
        CAdvanceFilter dialog(this);
        dialog.FieldListDocument = fields;
        dialog.AllowNull = allowNull;
        result = platform::prompt().execDialog(&dialog) == QDialog::Accepted ? 1 : 0;
        condition = dialog.Condition;
    }
    if (result != 1 || !self)
        return 0;
    FilterText = condition;
    RequestPending = 1;
    CurrentPage = 1;
    RequestData();
    return 1;
}

LRESULT CGridCtrl::OnSetValue(MessageArgs *args)
{
    if (args->Param.isEmpty())
        return 0;
    const int focusRow = m_idCurrentCell.row;
    QDomDocument doc;
    doc.setContent(args->Value);
    bool refresh = false;
    for (QDomElement item = doc.documentElement().firstChildElement(QStringLiteral("ITEM")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("ITEM"))) {
        const QString key = item.attribute(QStringLiteral("KEY"));
        if (focusRow > 0 && focusRow < m_nRows)
            SetFieldText(key, focusRow, item.text());
        if (!key.isEmpty() && (SumField.contains(key) || AvgField.contains(key)))
            refresh = true;
    }
    if (refresh)
        RefreshCountsAndTotals();
    return 1;
}

LRESULT CGridCtrl::OnSumColumn(const QString &value)
{
    if (value.isEmpty() || value.startsWith(QLatin1Char('@')))
        return 0;
    const QString target = value.section(QLatin1Char('@'), 0, 0);
    const QString field = value.section(QLatin1Char('@'), 1);
    if (target.isEmpty() || field.isEmpty())
        return 0;
    const int col = FindFieldColumn(field);
    if (col < 0)
        return 0;
    const int type = GetCell(0, col)->fieldType;
    QString text;
    if (type == 2 || type == 3 || (type >= 16 && type <= 21)) {
        // Whole numbers add exactly; a fraction that SQLite keeps in an integer column makes the
        // sum a real one.
        qint64 sum = 0;
        double fractions = 0;
        bool real = false;
        for (int row = m_nFixedRows; row < m_nRows; ++row) {
            const QString value = GetItemValue(row, col);
            bool whole = false;
            const qint64 n = value.trimmed().toLongLong(&whole);
            if (whole || value.trimmed().isEmpty()) {
                sum += n;
            } else {
                fractions += LeadingDouble(value);
                real = true;
            }
        }
        text = real ? FormatDecimal(double(sum) + fractions, g_process.SoftPrecision)
                    : QString::number(sum);
    } else if (IsDecimalAdoType(type)) {
        // The stored values, read the same in every locale.
        double sum = 0;
        for (int row = m_nFixedRows; row < m_nRows; ++row)
            sum += LeadingDouble(GetItemValue(row, col));
        text = FormatDecimal(sum, g_process.SoftPrecision);
    } else {
        platform::prompt().messageBox(this, QStringLiteral("所合计列不是数值型"), res::AFX_IDS_APP_TITLE,
                                      platform::MB_OK);
        return 0;
    }
    MessageArgs args;
    args.Target = target;
    args.Value = text;
    SendToParent(MT_SET_VALUE, args);
    return 1;
}

void CGridCtrl::SetExcelDialogRunner(std::function<int(CGridCtrl *grid, int kind)> runner)
{
    excelDialogRunner() = std::move(runner);
}
