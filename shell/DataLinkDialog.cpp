/*
 * Collects an Access file or an SQL Server login in a form and turns it into an OLE DB connection
 * string. The index of the kind box steers both which fields are enabled and which form of string
 * is written. ConnectionString reads the fields anew on each call, quoting values through
 * partValue.
 */
#include "shell/DataLinkDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// A value that holds ";" or a quote is written quoted, so that it stays one part.
QString partValue(const QString &value)
{
    // Inside the quotes a double quote is doubled: a;b"c becomes "a;b""c".
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"'))
        && !value.contains(QLatin1Char('\'')))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

} // namespace

DataLinkDialog::DataLinkDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DataLink"));
    setWindowTitle(QStringLiteral("数据链接属性"));
    m_pKind = new QComboBox(this);
    m_pKind->setObjectName(QStringLiteral("Kind"));
    m_pKind->addItems({QStringLiteral("Access"), QStringLiteral("SQL Server")});
    m_pSource = new QLineEdit(this);
    m_pSource->setObjectName(QStringLiteral("Source"));
    m_pCatalog = new QLineEdit(this);
    m_pCatalog->setObjectName(QStringLiteral("Catalog"));
    m_pUser = new QLineEdit(this);
    m_pUser->setObjectName(QStringLiteral("User"));
    m_pPassword = new QLineEdit(this);
    m_pPassword->setObjectName(QStringLiteral("Password"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("数据库类型"), m_pKind);
    form->addRow(QStringLiteral("数据源"), m_pSource);
    form->addRow(QStringLiteral("数据库"), m_pCatalog);
    form->addRow(QStringLiteral("用户名"), m_pUser);
    form->addRow(QStringLiteral("密码"), m_pPassword);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pKind, &QComboBox::currentIndexChanged, this, [this]() { updateFields(); });
    // Needed once here: the items were added before the signal was connected, so the initial
    // selection, Access, did not trigger it.
    updateFields();
}

void DataLinkDialog::updateFields()
{
    // Index 1 is SQL Server, by the order of addItems. Disabled fields keep their text for a
    // switch back.
    const bool server = m_pKind->currentIndex() == 1;
    m_pCatalog->setEnabled(server);
    m_pUser->setEnabled(server);
    m_pPassword->setEnabled(server);
}

QString DataLinkDialog::ConnectionString() const
{
    if (m_pKind->currentIndex() == 0)
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1")
            .arg(partValue(m_pSource->text()));
    // The multi-argument arg fills the markers in one pass, so a password containing %2 stays as
    // typed; chained calls would replace it.
    return QStringLiteral("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;User ID=%2;"
                          "Initial Catalog=%3;Data Source=%4")
        .arg(partValue(m_pPassword->text()), partValue(m_pUser->text()),
             partValue(m_pCatalog->text()), partValue(m_pSource->text()));
}
