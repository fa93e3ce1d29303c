#include "reminders/CMsgSet.h"

#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QXmlStreamReader>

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

// The names of the character columns of a FIELD element (ADO types 129, 130, 200 to 203).
QStringList textColumns(const QString &document)
{
    QStringList names;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("COL"))
            continue;
        const int type = reader.attributes().value(QLatin1String("TYPE")).toInt();
        const QString name = reader.readElementText();
        if (type == 129 || type == 130 || (type >= 200 && type <= 203))
            names.append(name);
    }
    return names;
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
                 const QString &content, QWidget *parent)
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

    if (!tableName.isEmpty()) {
        CSendData request;
        request.Command = REQ_QUERY;
        request.Sql = QStringLiteral("select * from %1 where 1=2").arg(tableName);
        CGetData reply;
        if (SendRequest(reply, request) && reply.Status == 1) {
            QStringList names = textColumns(reply.DataXml);
            names.sort(Qt::CaseInsensitive);
            m_fields->addItems(names);
        }
    }
    m_moments->setCurrentIndex(indexByPrefix(m_moments, moment));
    m_fields->setCurrentIndex(indexByPrefix(m_fields, phoneField));
    if (m_fields->currentIndex() < 0)
        m_fields->setEditText(QString());
}

int CMsgSet::DoModal()
{
    return platform::prompt().execDialog(this);
}

void CMsgSet::OnOK()
{
    const int moment = m_moments->currentIndex();
    m_moment = moment >= 0 ? moments()[moment].second : QString();
    // Only a field picked from the list counts; a typed name that is not a column is stored empty.
    const int field = m_fields->findText(m_fields->currentText(), Qt::MatchExactly);
    m_phoneField = field >= 0 ? m_fields->itemText(field) : QString();
    m_content = m_text->toPlainText();
    accept();
}
