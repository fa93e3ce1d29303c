/*
 * Lets a user put together a filter from rows of field, comparison and value, and turns the rows
 * into one SQL condition. CAdvanceFilter keeps the rows as text in its table and opens
 * CGridFilterCondition to add or edit one; that editor checks the value against the field's group
 * before it hands the row back. On accept the rows are read from the table and
 * BuildFilterCondition joins them into Condition. Both dialogs take their fields from
 * FieldListDocument, which has to be set, with AllowNull, before the dialog is shown.
 */
#include "grid/CAdvanceFilter.h"

#include "platform/Prompt.h"
#include "res/Strings.h"
#include "foundation/SafeLiteral.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDomDocument>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order matters: FilterComparisons takes the first six for dates and numbers, which leaves out
// the last, the "contains" comparison that becomes a like.
const QStringList kTemplateComparisons = {
    QStringLiteral("大于"), QStringLiteral("大于等于"), QStringLiteral("等于"), QStringLiteral("小于等于"),
    QStringLiteral("小于"), QStringLiteral("不等于"), QStringLiteral("包含"),
};
const QString kIsNull = QStringLiteral("为空");
// The picker shows its value in this form, and its text is copied into the value field, so
// parseFilterDate must be able to read it; the first format there does.
const QString kPickerFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Tries the fixed formats in turn, each of which must fit the whole text, so "2010-8-6" fails the
// two with a time and is read by the third. Only then do the short and long forms of the default
// locale get a chance. The result is invalid when nothing fits, and callers have to test for that.
QDateTime parseFilterDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"yyyy-M-d H:mm:ss", "yyyy-M-d H:mm", "yyyy-M-d", "yyyy/M/d H:mm:ss", "yyyy/M/d"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    QDateTime dt = QLocale().toDateTime(t, QLocale::ShortFormat);
    if (!dt.isValid())
        dt = QLocale().toDateTime(t, QLocale::LongFormat);
    return dt;
}

// Cells cannot be edited in place, so a user's changes go through the editor dialog and its
// checks. Whole-row, single selection suits OnEdit and OnDelete, which work on the current row.
void styleList(QTableWidget *list)
{
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, QColor(247, 247, 255));
    pal.setColor(QPalette::Text, QColor(0, 0, 255));
    list->setPalette(pal);
}

} // namespace

// Decides how a field is treated everywhere else: which comparisons it offers, how its value is
// checked and whether the value is quoted. A type listed nowhere, 0 included, is Other and not
// NotFilterable, so ParseFilterFields keeps such a field.
FilterFieldGroup FilterGroupOf(int type)
{
    switch (type) {
    case 128: case 201: case 203: case 204: case 205:
        return FilterFieldGroup::NotFilterable;
    case 129: case 130: case 200: case 202:
        return FilterFieldGroup::Text;
    case 7: case 133: case 134: case 135:
        return FilterFieldGroup::Date;
    case 2: case 3: case 4: case 5: case 6: case 16: case 17: case 18: case 19: case 20: case 21: case 131:
        return FilterFieldGroup::Number;
    case 11:
        return FilterFieldGroup::YesNo;
    default:
        return FilterFieldGroup::Other;
    }
}

QStringList FilterComparisons(FilterFieldGroup group, bool allowNull)
{
    QStringList words;
    switch (group) {
    case FilterFieldGroup::Text: words = kTemplateComparisons; break;
    case FilterFieldGroup::Date:
    case FilterFieldGroup::Number: words = kTemplateComparisons.mid(0, 6); break;
    case FilterFieldGroup::YesNo: words = {QStringLiteral("等于")}; break;
    // Other and NotFilterable leave before the null comparison is added, so their list is empty
    // whatever allowNull says.
    default: return words;
    }
    if (allowNull)
        words.append(kIsNull);
    return words;
}

QString FilterOperator(const QString &word)
{
    static const QHash<QString, QString> operators = {
        {QStringLiteral("大于"), QStringLiteral(">")},   {QStringLiteral("大于等于"), QStringLiteral(">=")},
        {QStringLiteral("等于"), QStringLiteral("=")},   {QStringLiteral("小于等于"), QStringLiteral("<=")},
        {QStringLiteral("小于"), QStringLiteral("<")},   {QStringLiteral("不等于"), QStringLiteral("<>")},
        {QStringLiteral("包含"), QStringLiteral("like")}, {kIsNull, QStringLiteral("is null")},
    };
    // An unknown or empty word gives an empty operator, which BuildFilterCondition takes as the
    // sign to skip the row.
    return operators.value(word);
}

bool FilterValueAccepted(FilterFieldGroup group, const QString &value)
{
    if (group == FilterFieldGroup::Number || group == FilterFieldGroup::YesNo) {
        // isDigit also accepts the digits of other scripts, hence the limit to codes below 128. A
        // form such as "1e5" or "+5" already fails here.
        for (QChar c : value)
            if (!(c.isDigit() && c.unicode() < 128) && c != u'.' && c != u'-')
                return false;
        // Only a number: the characters alone would let "1-2" or "-" through.
        return IsPlainNumber(value);
    }
    if (group == FilterFieldGroup::Date)
        return parseFilterDate(value).isValid();
    return true;
}

QList<FilterField> ParseFilterFields(const QString &document)
{
    QList<FilterField> fields;
    QDomDocument doc;
    if (!doc.setContent(document))
        return fields;
    for (QDomElement item = doc.documentElement().firstChildElement(QStringLiteral("ITEM")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("ITEM"))) {
        // A missing or unreadable TYPE becomes 0, which falls into the group Other.
        const int type = item.attribute(QStringLiteral("TYPE")).toInt();
        if (FilterGroupOf(type) == FilterFieldGroup::NotFilterable)
            continue;
        fields.append({item.text(), type});
    }
    return fields;
}

// Builds one term per usable row and puts the same joiner between them, in row order. With all
// set, the rows (Age, 大于, 5) and (Age, 小于, 9) on a number field Age give "(Age > 5 and Age < 9)".
// A row whose field is not in fields, or whose comparison is unknown, is left out without a
// message; when no row is left the result is empty, without parentheses.
QString BuildFilterCondition(const QList<FilterField> &fields, const QList<FilterConditionRow> &rows, bool all)
{
    const QString joiner = all ? QStringLiteral(" and ") : QStringLiteral(" or ");
    QString condition;
    for (const FilterConditionRow &row : rows) {
        const QString op = FilterOperator(row.Comparison);
        const FilterField *field = nullptr;
        for (const FilterField &f : fields)
            if (f.Name == row.Field) {
                field = &f;
                break;
            }
        // The field name goes into the term unquoted, so only a name that is found in fields,
        // letter for letter, gets past this point.
        if (!field || op.isEmpty())
            continue;
        const FilterFieldGroup group = FilterGroupOf(field->Kind);
        QString term;
        // Comes before the groups are told apart, because this term has no value: whatever the row
        // holds there is ignored.
        if (op == QLatin1String("is null")) {
            term = QStringLiteral("%1 %2").arg(row.Field, op);
        } else if (group == FilterFieldGroup::Text) {
            // The three texts are filled in by one arg call, so a "%1" or "%2" inside a value
            // stays as it is; chained calls would replace it. The wildcards are added before
            // quoting and so end up inside the literal.
            term = op == QLatin1String("like")
                ? QStringLiteral("%1 %2 %3").arg(row.Field, op, SqlStringLiteral(QLatin1Char('%') + row.Value + QLatin1Char('%')))
                : QStringLiteral("%1 %2 %3").arg(row.Field, op, SqlStringLiteral(row.Value));
        } else if (group == FilterFieldGroup::Date) {
            // The document form, quoted, on either engine.
            const QDateTime dt = parseFilterDate(row.Value);
            // The time is dropped only when it is midnight and the user typed none: "2010-8-6"
            // becomes "2010-08-06", while "2010-8-6 0:00" becomes "2010-08-06 00:00:00". A text
            // that is no date is passed on as written, in quotes like the others.
            const QString value = !dt.isValid() ? row.Value
                : dt.time() == QTime(0, 0) && !row.Value.contains(QLatin1Char(':'))
                    ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                    : dt.toString(kPickerFormat);
            term = QStringLiteral("%1 %2 %3").arg(row.Field, op, SqlStringLiteral(value));
        } else {
            // Serves the groups Number, YesNo and Other. FilterValueAccepted does not check values
            // of Other, and AddConditionRow checks none, so a value that is not a plain number can
            // arrive here and goes in as a quoted literal.
            term = QStringLiteral("%1 %2 %3").arg(row.Field, op, IsPlainNumber(row.Value) ? row.Value : SqlStringLiteral(row.Value));
        }
        condition = condition.isEmpty() ? term : condition + joiner + term;
    }
    // Parenthesised, so that the condition keeps its meaning beside the statement's own terms.
    return condition.isEmpty() ? condition : QLatin1Char('(') + condition + QLatin1Char(')');
}

// ---------------------------------------------------------------------------------------------

CGridFilterCondition::CGridFilterCondition(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("编辑筛选条件"));
    setObjectName(QStringLiteral("342"));
    // The controls are created without a parent. Through this layout they become children of the
    // dialog, which deletes them.
    auto *layout = new QVBoxLayout(this);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new QLabel(QStringLiteral("字段:")));
    m_pField = new QComboBox;
    m_pField->setObjectName(QStringLiteral("1002"));
    fieldRow->addWidget(m_pField);
    layout->addLayout(fieldRow);
    auto *compRow = new QHBoxLayout;
    compRow->addWidget(new QLabel(QStringLiteral("比较符:")));
    m_pComparison = new QComboBox;
    m_pComparison->setObjectName(QStringLiteral("1003"));
    m_pComparison->addItems(kTemplateComparisons);
    // Filling a combo box selects its first entry. Clearing the selection makes accept ask for a
    // comparison instead of taking one the user never chose.
    m_pComparison->setCurrentIndex(-1);
    compRow->addWidget(m_pComparison);
    layout->addLayout(compRow);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(QStringLiteral("条件值:")));
    m_pValue = new QLineEdit;
    m_pValue->setObjectName(QStringLiteral("1010"));
    m_pPicker = new QDateTimeEdit(QDateTime::currentDateTime());
    m_pPicker->setObjectName(QStringLiteral("1077"));
    m_pPicker->setDisplayFormat(kPickerFormat);
    valueRow->addWidget(m_pValue);
    valueRow->addWidget(m_pPicker);
    layout->addLayout(valueRow);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"));
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // accept is virtual, so this connection reaches the override with its checks, not the plain
    // QDialog version.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Keeps the value field equal to the picker, even while it is hidden, because accept reads the
    // value from m_pValue alone.
    connect(m_pPicker, &QDateTimeEdit::dateTimeChanged, this,
            [this] { m_pValue->setText(m_pPicker->text()); });
}

void CGridFilterCondition::showEvent(QShowEvent *event)
{
    Prepare();
    QDialog::showEvent(event);
}

// Fills the controls from the public members, once. It runs at the first show or the first accept,
// whichever comes first, so the members must be set before that; later changes to them are not
// picked up.
void CGridFilterCondition::Prepare()
{
    if (m_bPrepared)
        return;
    m_bPrepared = true;
    const QSignalBlocker block(m_pField);
    for (const FilterField &field : ParseFilterFields(FieldListDocument))
        m_pField->addItem(field.Name, field.Kind);
    // A FieldName that is not in the list gives -1 as well, which leaves no field selected, and
    // accept then asks for one.
    m_pField->setCurrentIndex(FieldName.isEmpty() ? -1 : m_pField->findText(FieldName));
    // Connected after the preset field is selected, and m_pField stays blocked until this method
    // returns, so that selection does not run OnFieldChanged. The choice between picker and text
    // field is therefore made here too.
    connect(m_pField, &QComboBox::currentIndexChanged, this, &CGridFilterCondition::OnFieldChanged,
            Qt::UniqueConnection);
    const bool date = SelectedGroup() == FilterFieldGroup::Date;
    m_pPicker->setVisible(date);
    m_pValue->setVisible(!date);
    if (!Comparison.isEmpty())
        m_pComparison->setCurrentIndex(m_pComparison->findText(Comparison));
    if (!Value.isEmpty()) {
        m_pValue->setText(Value);
        if (date) {
            // Without the block the picker would write its own text over the value just set:
            // "2010-8-6" would turn into "2010-08-06 00:00:00", and the condition would then carry
            // a time the user never typed.
            const QSignalBlocker blockPicker(m_pPicker);
            m_pPicker->setDateTime(parseFilterDate(Value));
        }
    }
}

FilterFieldGroup CGridFilterCondition::SelectedGroup() const
{
    // With no field chosen yet the plain text field is the one to show.
    if (m_pField->currentIndex() < 0)
        return FilterFieldGroup::Text;
    return FilterGroupOf(m_pField->currentData().toInt());
}

// The comparisons depend on the field's group, so the list is rebuilt and an earlier choice is
// dropped; the user has to choose again.
void CGridFilterCondition::OnFieldChanged()
{
    const FilterFieldGroup group = SelectedGroup();
    m_pComparison->clear();
    m_pComparison->addItems(FilterComparisons(group, AllowNull != 0));
    m_pComparison->setCurrentIndex(-1);
    // The comparison list is now empty, so accept refuses this field, and the value controls can
    // stay as they are.
    if (group == FilterFieldGroup::Other)
        return;
    const bool date = group == FilterFieldGroup::Date;
    m_pPicker->setVisible(date);
    m_pValue->setVisible(!date);
    // Changing the field does not change the picker and so sends no signal. Without this copy
    // m_pValue would keep the text entered for the previous field.
    if (date)
        m_pValue->setText(m_pPicker->text());
}

void CGridFilterCondition::accept()
{
    // Needed when the dialog is accepted without having been shown; otherwise it does nothing.
    Prepare();
    if (m_pField->currentIndex() < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择字段"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    if (m_pComparison->currentIndex() < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择比较符"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    const QString value = m_pValue->text();
    const FilterFieldGroup group = SelectedGroup();
    const bool isNull = m_pComparison->currentText() == kIsNull;
    // A null test needs no value, so an empty one passes here; a value that was typed is still
    // checked, although the condition will not use it.
    if ((group == FilterFieldGroup::Number || group == FilterFieldGroup::YesNo)
        && !(isNull && value.isEmpty()) && !FilterValueAccepted(group, value)) {
        platform::prompt().messageBox(this, QStringLiteral("该字段为数值型,请输入数值型数据"), QStringLiteral("警告"),
                                      platform::MB_OK);
        return;
    }
    if (group == FilterFieldGroup::Date && !FilterValueAccepted(group, value)) {
        platform::prompt().messageBox(
            this, QStringLiteral("该字段为日期型,请输入日期型数据,比如:2010-8-06或2010-8-06 13:53:15"),
            QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    // The members change only after every check has passed, so a refused attempt leaves the
    // caller's values as they were.
    FieldName = m_pField->currentText();
    Comparison = m_pComparison->currentText();
    Value = value;
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------

CAdvanceFilter::CAdvanceFilter(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("高级筛选"));
    setObjectName(QStringLiteral("340"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("条件集合"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLabel(QStringLiteral("在下表中增中筛选条件即可进行筛选")));
    m_pList = new QTableWidget(0, 3);
    m_pList->setObjectName(QStringLiteral("1000"));
    m_pList->setHorizontalHeaderLabels({QStringLiteral("字段"), QStringLiteral("比较符"), QStringLiteral("条件值")});
    m_pList->setColumnWidth(0, 100);
    m_pList->setColumnWidth(1, 80);
    m_pList->setColumnWidth(2, 150);
    styleList(m_pList);
    groupLayout->addWidget(m_pList);
    layout->addWidget(group);
    auto *rowButtons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("增加条件"));
    add->setObjectName(QStringLiteral("1001"));
    auto *edit = new QPushButton(QStringLiteral("编辑条件"));
    edit->setObjectName(QStringLiteral("1002"));
    auto *remove = new QPushButton(QStringLiteral("删除条件"));
    remove->setObjectName(QStringLiteral("1003"));
    rowButtons->addWidget(add);
    rowButtons->addWidget(edit);
    rowButtons->addWidget(remove);
    layout->addLayout(rowButtons);
    auto *joinRow = new QHBoxLayout;
    m_pAll = new QRadioButton(QStringLiteral("交集"));
    m_pAll->setObjectName(QStringLiteral("1012"));
    m_pAny = new QRadioButton(QStringLiteral("并集"));
    m_pAny->setObjectName(QStringLiteral("1013"));
    // Radio buttons with the same parent exclude each other, so checking one is enough here and in
    // SetAnyCondition.
    m_pAll->setChecked(true);
    joinRow->addWidget(m_pAll);
    joinRow->addWidget(m_pAny);
    layout->addLayout(joinRow);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("按条件集合开始筛选"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &CAdvanceFilter::OnAdd);
    connect(edit, &QPushButton::clicked, this, &CAdvanceFilter::OnEdit);
    connect(remove, &QPushButton::clicked, this, &CAdvanceFilter::OnDelete);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CAdvanceFilter::showEvent(QShowEvent *event)
{
    m_Fields = ParseFilterFields(FieldListDocument);
    QDialog::showEvent(event);
}

void CAdvanceFilter::AddConditionRow(const FilterConditionRow &row)
{
    const int r = m_pList->rowCount();
    // A new row has no cell items. ConditionRows and OnEdit use all three without a null test, so
    // each must be set here; the table then owns them.
    m_pList->insertRow(r);
    m_pList->setItem(r, 0, new QTableWidgetItem(row.Field));
    m_pList->setItem(r, 1, new QTableWidgetItem(row.Comparison));
    m_pList->setItem(r, 2, new QTableWidgetItem(row.Value));
}

QList<FilterConditionRow> CAdvanceFilter::ConditionRows() const
{
    QList<FilterConditionRow> rows;
    for (int r = 0; r < m_pList->rowCount(); ++r)
        rows.append({m_pList->item(r, 0)->text(), m_pList->item(r, 1)->text(), m_pList->item(r, 2)->text()});
    return rows;
}

void CAdvanceFilter::SetAnyCondition(bool any)
{
    (any ? m_pAny : m_pAll)->setChecked(true);
}

void CAdvanceFilter::OnAdd()
{
    CGridFilterCondition editor(this);
    // Set before the dialog runs, because the editor reads its members when it is first shown.
    editor.FieldListDocument = FieldListDocument;
    editor.AllowNull = AllowNull;
    if (platform::prompt().execDialog(&editor) == QDialog::Accepted)
        AddConditionRow({editor.FieldName, editor.Comparison, editor.Value});
}

void CAdvanceFilter::OnEdit()
{
    const int r = m_pList->currentRow();
    if (r < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择要编辑的行"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    CGridFilterCondition editor(this);
    editor.FieldListDocument = FieldListDocument;
    editor.AllowNull = AllowNull;
    // Presets the editor with the row as it stands. The row is written back only on acceptance, in
    // place, so it keeps its position among the conditions.
    editor.FieldName = m_pList->item(r, 0)->text();
    editor.Comparison = m_pList->item(r, 1)->text();
    editor.Value = m_pList->item(r, 2)->text();
    if (platform::prompt().execDialog(&editor) != QDialog::Accepted)
        return;
    m_pList->item(r, 0)->setText(editor.FieldName);
    m_pList->item(r, 1)->setText(editor.Comparison);
    m_pList->item(r, 2)->setText(editor.Value);
}

void CAdvanceFilter::OnDelete()
{
    const int r = m_pList->currentRow();
    // Nothing selected means nothing to ask about; unlike OnEdit, this gives no message.
    if (r < 0)
        return;
    if (platform::prompt().messageBox(this, QStringLiteral("您确实要删除选中的条件吗?"), QStringLiteral("询问"),
                                      platform::MB_YESNO)
        == platform::IDYES)
        m_pList->removeRow(r);
}

void CAdvanceFilter::accept()
{
    // Parsed again although showEvent has done so: this covers a dialog that was never shown and a
    // field list replaced since.
    m_Fields = ParseFilterFields(FieldListDocument);
    const QString condition = BuildFilterCondition(m_Fields, ConditionRows(), m_pAll->isChecked());
    // Empty when the table has no rows, and also when every row was skipped for an unknown field
    // or comparison. The dialog then stays open and Condition keeps its earlier value.
    if (condition.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("筛选条件不允许为空"), res::AFX_IDS_APP_TITLE,
                                      platform::MB_OK);
        return;
    }
    Condition = condition;
    QDialog::accept();
}
