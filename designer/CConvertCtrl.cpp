/*
 * Asks for a control kind and hands the answer back in a public member. The constructor fills the
 * list from Kinds, DoModal clears the previous answer and OnOK sets the new one before closing.
 */
#include "designer/CConvertCtrl.h"

#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CConvertCtrl::CConvertCtrl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("317"));
    setWindowTitle(QStringLiteral("控件类型更改"));
    m_pKinds = new QComboBox(this);
    m_pKinds->setObjectName(QStringLiteral("1000"));
    // The kind travels as item data, so OnOK need not derive it from the position.
    for (const auto &[name, kind] : Kinds())
        m_pKinds->addItem(name, kind);
    // Nothing is preselected, so the user has to pick a kind.
    m_pKinds->setCurrentIndex(-1);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CConvertCtrl::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择要转成的控件类型:"), this));
    layout->addWidget(m_pKinds);
    layout->addLayout(buttons.layout);
}

// Position and kind are separate: Chart is the thirteenth entry, at index 12, but has kind 15,
// while 12 is Button.
QList<QPair<QString, int>> CConvertCtrl::Kinds()
{
    return {{QStringLiteral("Static"), 1},       {QStringLiteral("Group"), 2},
            {QStringLiteral("Edit"), 3},         {QStringLiteral("RichEdit"), 4},
            {QStringLiteral("CheckButton"), 5},  {QStringLiteral("ListBox"), 6},
            {QStringLiteral("DateTimeCtrl"), 7}, {QStringLiteral("Grid"), 8},
            {QStringLiteral("Picture"), 9},      {QStringLiteral("OleCtrl"), 10},
            {QStringLiteral("RadioButton"), 11}, {QStringLiteral("Button"), 12},
            {QStringLiteral("Chart"), 15}};
}

int CConvertCtrl::DoModal()
{
    // Cleared before showing, so a cancel cannot leave the kind of an earlier run.
    ResultKind = -1;
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CConvertCtrl::OnOK()
{
    if (m_pKinds->currentIndex() < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择要更改成的控件类型"),
                                      QStringLiteral("警告"), platform::MB_OK);
        ResultKind = -1;
    } else {
        ResultKind = m_pKinds->currentData().toInt();
    }
    // Also closes after the warning, and DoModal then returns 1. Callers must test ResultKind, not
    // just the return value.
    accept();
}
