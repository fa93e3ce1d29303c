/*
 * Builds both buttons as children of the dialog, and a row layout without a parent that the caller
 * must add to the dialog's own layout.
 */
#include "shell/OkCancelRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

OkCancelRow MakeOkCancelRow(QDialog *dialog)
{
    OkCancelRow row;
    row.ok = new QPushButton(QStringLiteral("确定"), dialog);
    row.ok->setObjectName(QStringLiteral("1"));
    row.cancel = new QPushButton(QStringLiteral("取消"), dialog);
    row.cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}
