/*
 * Runs the modal entry of one message: the public fields fill the widgets, and OK reads the
 * widgets back and checks them. The receiver's control kind decides which types are offered, and
 * the chosen type decides the help text and the state of the parameter edit. OnInitDialog
 * therefore has to go from receiver to types, help and parameter in that order. A refused OK has
 * already overwritten the fields, so callers should use them only after IDOK.
 */
#include "designer/MessageEntryDialog.h"

#include "controls/CtrlEntry.h"
#include "designer/CDlgView.h"
#include "foundation/ControlKinds.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

MessageEntryDialog::MessageEntryDialog(MessageEditor editor, const QStringList &sendConditions,
                                       QWidget *parent)
    : QDialog(parent), m_editor(editor)
{
    m_pReceiver = new QComboBox(this);
    m_pReceiver->setObjectName(QStringLiteral("1002"));
    m_pCondition = new QComboBox(this);
    m_pCondition->setObjectName(QStringLiteral("1003"));
    m_pCondition->addItems(sendConditions);
    m_pType = new QComboBox(this);
    m_pType->setObjectName(QStringLiteral("1004"));
    m_pParameter = new QPlainTextEdit(this);
    m_pParameter->setObjectName(QStringLiteral("1010"));
    m_pHelp = new QLabel(this);
    m_pHelp->setObjectName(QStringLiteral("1044"));
    m_pHelp->setWordWrap(true);
    m_pHelp->setMinimumHeight(48);
    m_pHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pParameterRow = new QHBoxLayout;
    m_pParameterRow->addWidget(m_pParameter);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("消息接收者"), m_pReceiver);
    form->addRow(QStringLiteral("发送条件"), m_pCondition);
    form->addRow(QStringLiteral("消息类型"), m_pType);
    form->addRow(QStringLiteral("消息参数"), m_pParameterRow);
    form->addRow(QStringLiteral("消息说明"), m_pHelp);
    m_pBody = new QVBoxLayout;
    m_pBody->addLayout(form);

    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &MessageEntryDialog::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_pBody);
    layout->addLayout(buttons.layout);

    // Only the user's choices reach these; the dialog's own fills block the signals.
    connect(m_pReceiver, &QComboBox::currentIndexChanged, this, [this] {
        // The refill blocks the type list's signals, so the help step has to be called by hand
        // afterwards.
        FillMessageTypes();
        // The type list lost its selection with the refill.
        ShowTypeHelp();
    });
    connect(m_pType, &QComboBox::currentIndexChanged, this, [this] { ShowTypeHelp(); });
    resize(460, 420);
}

int MessageEntryDialog::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? platform::IDOK
                                                                      : platform::IDCANCEL;
}

void MessageEntryDialog::OnInitDialog()
{
    {
        // Without the block, the first addItem would select that item and trigger a type refill
        // before the stored receiver is selected. The inner scope ends the block before the next
        // step.
        const QSignalBlocker blocker(m_pReceiver);
        m_pReceiver->clear();
        if (Owner)
            for (const CtrlEntry &entry : Owner->ControlList)
                if (entry.control && !entry.name.isEmpty())
                    m_pReceiver->addItem(entry.name);
        // Exact name only: a prefix would move a row of Edit1 to Edit10, and a receiver that no
        // longer exists must open unselected.
        m_pReceiver->setCurrentIndex(
            Receiver.isEmpty() ? -1 : m_pReceiver->findText(Receiver, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    FillMessageTypes();
    {
        const QSignalBlocker blocker(m_pCondition);
        m_pCondition->setCurrentIndex(SendCondition >= 0 && SendCondition < m_pCondition->count()
                                          ? SendCondition
                                          : -1);
    }
    {
        const QSignalBlocker blocker(m_pType);
        // A code this editor does not know gives an empty name, and a type not offered for the
        // receiver is not found. Both open with no type selected, while MessageType keeps its code
        // until the user picks a type.
        const QString name = MessageTypeName(m_editor, MessageType);
        m_pType->setCurrentIndex(
            name.isEmpty() ? -1 : m_pType->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    ShowTypeHelp();
    // After the help step, which empties the edit, so a stored parameter survives.
    m_pParameter->setPlainText(Parameter);
}

void MessageEntryDialog::FillMessageTypes()
{
    const QSignalBlocker blocker(m_pType);
    m_pType->clear();
    const QString receiver = m_pReceiver->currentIndex() >= 0 ? m_pReceiver->currentText() : QString();
    if (receiver.isEmpty() || !Owner)
        return;
    // The loop does not stop at a match, so two controls with the same name would both add their
    // types.
    for (const CtrlEntry &entry : Owner->ControlList)
        if (entry.name == receiver && entry.control)
            m_pType->addItems(MessageTypesForKind(m_editor, GetControlKind(entry.control)));
    // A filled list would select its first item by itself.
    m_pType->setCurrentIndex(-1);
}

void MessageEntryDialog::ShowTypeHelp()
{
    // Reset before the early returns, so that a requirement of the type selected before cannot
    // outlive it.
    ParameterRequired = 0;
    if (m_pType->currentIndex() < 0)
        return;
    const MessageTypeHelp help = MessageTypeHelpOf(m_editor, MessageTypeCode(m_editor, m_pType->currentText()));
    // Help text, parameter text and enabled state then stay as the previous selection left them.
    if (help.rule == ParameterRule::Unchanged)
        return;
    m_pHelp->setText(help.text);
    m_pParameter->clear();
    m_pParameter->setEnabled(help.rule != ParameterRule::None);
    if (help.rule == ParameterRule::Required)
        ParameterRequired = 1;
}

void MessageEntryDialog::ReadFields()
{
    Receiver = m_pReceiver->currentIndex() >= 0 ? m_pReceiver->currentText() : QString();
    SendCondition = m_pCondition->currentIndex();
    // A type that is not chosen, or not in this editor's catalogue, keeps the stored one.
    if (m_pType->currentIndex() >= 0) {
        const int code = MessageTypeCode(m_editor, m_pType->currentText());
        if (code >= 0)
            MessageType = code;
    }
    Parameter = m_pParameter->toPlainText();
}

void MessageEntryDialog::OnOK()
{
    // Has to come first, since the checks below look at the fields and not at the widgets. Being
    // virtual, it also lets a derived editor read its own fields before ExtraRefusal tests them.
    ReadFields();
    // The first failed check sets the message, so the user sees one refusal at a time;
    // ExtraRefusal is asked only when the shared checks pass.
    QString refusal;
    if (Receiver.isEmpty())
        refusal = QStringLiteral("请选择接收者");
    else if (MessageType < 0)
        refusal = QStringLiteral("请选择消息类型");
    else if (SendCondition < 0)
        refusal = QStringLiteral("请选择发送条件");
    else if (ParameterRequired && Parameter.isEmpty())
        refusal = QStringLiteral("请输入参数");
    else
        refusal = ExtraRefusal();
    if (!refusal.isEmpty()) {
        platform::prompt().messageBox(this, refusal, QString(), platform::MB_OK);
        return;
    }
    accept();
}

void MessageEntryDialog::AddNotes(const QStringList &notes)
{
    // The labels go into m_pBody, which lies above the OK row, so notes added after construction
    // still appear over the buttons. A second call appends and does not replace.
    for (const QString &note : notes) {
        auto *label = new QLabel(note, this);
        label->setWordWrap(true);
        m_pBody->addWidget(label);
    }
}

QString MessageParameterNote(int number)
{
    return QStringLiteral("%1.消息参数中以?加控件名称作为取该控件值的参数,如果有表格类控件,"
                          "可以表格控件名:字段名取该表格当前选中行的值为参数")
        .arg(number);
}
