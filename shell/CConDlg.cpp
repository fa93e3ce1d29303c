/*
 * Asks whether all modules or only checked ones are to be converted. DoModal refills the list
 * through OnInitDialog before each showing, and OnOK turns the radio buttons and check marks into
 * ConvertMode and CheckedIds. Both fields are written on OK alone, so after a cancel they still
 * hold their earlier values.
 */
#include "shell/CConDlg.h"

#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/ReplyRows.h"
#include "data/RequestCode.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CConDlg::CConDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("411"));
    setWindowTitle(QStringLiteral("转换确认"));
    auto *group = new QGroupBox(QStringLiteral("转换类型"), this);
    m_pAll = new QRadioButton(QStringLiteral("全部转换"), group);
    m_pAll->setObjectName(QStringLiteral("1012"));
    m_pPart = new QRadioButton(QStringLiteral("部分转换"), group);
    m_pPart->setObjectName(QStringLiteral("1013"));
    auto *radios = new QHBoxLayout(group);
    radios->addWidget(m_pAll);
    radios->addWidget(m_pPart);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("1000"));
    m_pList->setSortingEnabled(true);
    // The clicked signal comes from the user's clicks and not from setChecked, so OnInitDialog has
    // to set the list's enabled state itself.
    connect(m_pAll, &QRadioButton::clicked, this, [this] {
        if (m_pAll->isChecked())
            m_pList->setEnabled(false);
    });
    connect(m_pPart, &QRadioButton::clicked, this, [this] {
        if (m_pPart->isChecked())
            m_pList->setEnabled(true);
    });
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CConDlg::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons.layout);
    resize(279, 271); // 186 x 167 dialog units
}

int CConDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CConDlg::OnInitDialog()
{
    m_pAll->setChecked(true);
    m_pPart->setChecked(false);
    m_pList->setEnabled(false);
    m_pList->clear();
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = QStringLiteral("select ID,NodeName from model where NodeType>=2 and NodeType<>4");
    CGetData reply;
    // A failed request has been reported by the request path; the list stays empty.
    if (!SendRequest(reply, request) || reply.Status != 1)
        return;
    QList<ReplyRow> rows;
    ReadReplyRows(reply.DataXml, &rows);
    for (const ReplyRow &row : std::as_const(rows)) {
        // The reply's columns are looked up in upper case, though the query spells this one
        // NodeName.
        auto *item = new QListWidgetItem(row.value(QStringLiteral("NODENAME")).text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The list sorts by name, so an item's position says nothing about its row; the id travels
        // with the item. A text that is no number becomes 0.
        item->setData(Qt::UserRole, row.value(QStringLiteral("ID")).text.trimmed().toInt());
        m_pList->addItem(item);
    }
}

void CConDlg::OnOK()
{
    // Cleared first, so that a second OK on the same dialog does not add to the ids of the first.
    CheckedIds.clear();
    if (m_pAll->isChecked()) {
        ConvertMode = 0;
    } else {
        // Mode 1 with nothing checked is accepted too: the caller then gets an empty CheckedIds,
        // which differs from mode 0.
        ConvertMode = 1;
        for (int i = 0; i < m_pList->count(); ++i)
            if (m_pList->item(i)->checkState() == Qt::Checked)
                CheckedIds << QString::number(m_pList->item(i)->data(Qt::UserRole).toInt());
    }
    accept();
}
