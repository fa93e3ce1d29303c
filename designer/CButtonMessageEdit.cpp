/*
 * Extends the common message entry dialog with three send conditions tied to an action's outcome
 * and with a button for Word-output parameters. That button follows the selected message type and
 * edits the same Parameter that the text field shows.
 */
#include "designer/CButtonMessageEdit.h"

#include "data/CDlgFile1.h"
#include "designer/CDlgView.h"
#include "designer/records/NodeDesignReader.h"
#include "foundation/MessageType.h"
#include "report/COutWordPar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

CButtonMessageEdit::CButtonMessageEdit(QWidget *parent)
    : MessageEntryDialog(MessageEditor::Action,
                         {QStringLiteral("无条件发送"), QStringLiteral("执行成功发送"),
                          QStringLiteral("执行失败发送")},
                         parent)
{
    setObjectName(QStringLiteral("244"));
    setWindowTitle(QStringLiteral("按钮消息设置"));
    m_pEditParameters = new QPushButton(QStringLiteral("参数编辑"), this);
    m_pEditParameters->setObjectName(QStringLiteral("1001"));
    m_pEditParameters->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pEditParameters->hide();
    m_pParameterRow->addWidget(m_pEditParameters, 0, Qt::AlignTop);
    connect(m_pEditParameters, &QPushButton::clicked, this, &CButtonMessageEdit::OnEditParameters);
    AddNotes({QStringLiteral("说明:"), MessageParameterNote(1)});
}

void CButtonMessageEdit::ShowTypeHelp()
{
    // Hidden first, so that changing from Word export to another type, or to no selection, takes
    // the button away.
    m_pEditParameters->hide();
    MessageEntryDialog::ShowTypeHelp();
    if (m_pType->currentIndex() >= 0
        && MessageTypeCode(m_editor, m_pType->currentText()) == MT_EXPORT_WORD)
        m_pEditParameters->show();
}

void CButtonMessageEdit::OnEditParameters()
{
    // Fields are read first so that Parameter holds what is now typed, not the text the dialog
    // opened with.
    ReadFields();
    // Stays an empty design when there is no owner or it yields no root record; the editor still
    // opens.
    NodeDesign window;
    if (Owner)
        if (const std::unique_ptr<CDlgFile1> root = Owner->BuildRootRecord())
            window = DescribeDesign(*root);
    // Edited in a local copy, so cancelling changes neither Parameter nor the field.
    QString parameter = Parameter;
    if (!EditWordParameters(this, window, &parameter))
        return;
    Parameter = parameter;
    m_pParameter->setPlainText(Parameter);
}
