#include "reminders/CMsgSet.h"

#include "designer/PropertyHelpers.h"
#include "foundation/SafeLiteral.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QList<QPair<QString, QString>> &moments()
{
    static const QList<QPair<QString, QString>> list = {
        {QStringLiteral("新增后"), QStringLiteral("5")}, {QStringLiteral("更新后"), QStringLiteral("6")},
        {QStringLiteral("删除后"), QStringLiteral("7")}, {QStringLiteral("保存后"), QStringLiteral("4")}};
    return list;
}

// The first item beginning with text, ignoring case: from the second item on, then the first.
int indexByPrefix(const QComboBox *box, const QString &text)
{
    if (text.isEmpty())
        return -1;
    for (int step = 1; step <= box->count(); ++step) {
        const int i = step % box->count();
        if (box->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// The ADO character types: the columns that can hold phone numbers.
bool isTextType(int type)
{
    return type == 129 || type == 130 || (type >= 200 && type <= 203);
}

} // namespace

QString CMsgSet::MomentText(const QString &code)
{
    for (const auto &[text, value] : moments())
        if (value == code)
            return text;
    return QString();
}

CMsgSet::CMsgSet(const QString &tableName, const QString &moment, const QString &phoneField,
                 const QString &content, QWidget *parent, const QString &statement)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CMsgSet"));
    setWindowTitle(QStringLiteral("短信设置"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_moments = new QComboBox(this);
    m_moments->setObjectName(QStringLiteral("1002"));
    for (const auto &[text, code] : moments())
        m_moments->addItem(text);
    m_fields = new QComboBox(this);
    m_fields->setObjectName(QStringLiteral("1003"));
    m_fields->setEditable(true);
    m_text = new QPlainTextEdit(content, this);
    m_text->setObjectName(QStringLiteral("1011"));
    form->addRow(QStringLiteral("触发时刻"), m_moments);
    form->addRow(QStringLiteral("号码字段"), m_fields);
    form->addRow(QStringLiteral("消息内容"), m_text);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("消息内容可以用?或~参数关联,以使消息具有真实数据。参数必须为字段名称。"), this));
    const OkCancelRow row = MakeOkCancelRow(this);
    layout->addLayout(row.layout);
    connect(row.ok, &QPushButton::clicked, this, &CMsgSet::OnOK);

    // The record's fields: those of the table, or of the control's statement without one.
    const QString table = tableName.trimmed();
    m_source = table.isEmpty() ? QStringLiteral("数据源语句") : QStringLiteral("表“%1”").arg(table);
    QList<DataReplyColumn> columns;
    m_bFieldsKnown = QueryStatementColumns(
        table.isEmpty() ? statement : QStringLiteral("select * from %1 where 1=2").arg(table), &columns);
    QStringList textFields;
    for (const DataReplyColumn &column : std::as_const(columns)) {
        m_recordFields.append(column.name);
        if (isTextType(column.type))
            textFields.append(column.name);
    }
    textFields.sort(Qt::CaseInsensitive);
    m_fields->addItems(textFields);
    m_moments->setCurrentIndex(indexByPrefix(m_moments, moment));
    m_fields->setCurrentIndex(indexByPrefix(m_fields, phoneField));
    // A stored field the list does not offer is kept as it was written.
    if (m_fields->currentIndex() < 0)
        m_fields->setEditText(phoneField);
}

int CMsgSet::DoModal()
{
    return platform::prompt().execDialog(this);
}

void CMsgSet::OnOK()
{
    const int moment = m_moments->currentIndex();
    const QString typed = m_fields->currentText().trimmed();
    // A field named in another letter case is the record's field as the engine spells it.
    QString phoneField = typed;
    for (const QString &field : std::as_const(m_recordFields))
        if (field.compare(typed, Qt::CaseInsensitive) == 0)
            phoneField = field;
    const QString content = m_text->toPlainText();
    if (!checkRule(phoneField, content))
        return;
    m_moment = moment >= 0 ? moments()[moment].second : QString();
    m_phoneField = phoneField;
    m_content = content;
    accept();
}

bool CMsgSet::checkRule(const QString &phoneField, const QString &content)
{
    // A rule without numbers sends nothing, and stops the rules after it.
    if (phoneField.isEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("请选择或填写号码字段:短信发往保存的记录中这个字段的号码。"),
                                      QStringLiteral("提示"), platform::MB_OK);
        return false;
    }
    // Without the record's fields nothing can be checked: the rule is kept as written.
    if (!m_bFieldsKnown)
        return true;
    if (!m_recordFields.contains(phoneField)) {
        platform::prompt().messageBox(
            this, QStringLiteral("号码字段“%1”不是%2的字段,请从列表中选择号码字段。").arg(phoneField, m_source),
            QStringLiteral("提示"), platform::MB_OK);
        return false;
    }
    // The references a save could not fill from these fields, read as the filler reads them.
    NamedValues fields;
    for (const QString &field : std::as_const(m_recordFields))
        fields.insert(field, field);
    const ReferenceLookup isField = fields.lookup();
    const QStringList unmatched = UnfilledReferences(content, {isField, isField, {}});
    if (unmatched.isEmpty())
        return true;
    const QString warning = QStringLiteral("消息内容中的参数%1不是%2的字段,发送时取不到值,这条短信不会发出。"
                                           "参数必须为字段名称。\r\n仍然保存吗?")
                                .arg(unmatched.join(QStringLiteral("、")), m_source);
    return platform::prompt().messageBox(this, warning, QStringLiteral("警告"), platform::MB_YESNO)
        == platform::IDYES;
}
