/*
 * Builds one row per parameter name found in the query and turns the rows back into a document
 * when OK is pressed. Parameter() stays empty until OnOK has run.
 */
#include "reminders/CAutoParSet.h"

#include "platform/Prompt.h"
#include "reminders/ParameterList.h"
#include "shell/OkCancelRow.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CAutoParSet::CAutoParSet(const QString &sqlText, const QString &parameter, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CAutoParSet"));
    setWindowTitle(QStringLiteral("事务参数设置"));
    auto *layout = new QVBoxLayout(this);
    m_list = CreateParameterList(this, true);
    layout->addWidget(m_list);
    const ParameterValues stored = ReadParameterDocument(parameter);
    // Rows come from the query, not the stored document, so a stored value whose name has left the
    // query gets no row and is not in the new document.
    for (const QString &name : QueryParameterNames(sqlText))
        AddParameterRow(m_list, name, StoredParameter(stored, name), true);
    const OkCancelRow row = MakeOkCancelRow(this);
    layout->addLayout(row.layout);
    connect(row.ok, &QPushButton::clicked, this, &CAutoParSet::OnOK);
}

int CAutoParSet::DoModal()
{
    return platform::prompt().execDialog(this);
}

void CAutoParSet::OnOK()
{
    m_parameter = WriteParameterDocument(ParameterRows(m_list));
    accept();
}
