/*
 * Builds the widgets that property dialogs are put together from, naming the input fields by the
 * id passed in. The Qt widgets are created under the given parent, which then owns them, so
 * callers keep plain pointers. Other helpers add the button row and the message list, turn check
 * marks into numbers and back, and show a refusal.
 */
#include "designer/PropertyFields.h"

#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QLineEdit *NamedLineEdit(QWidget *parent, const QString &id)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(id);
    return edit;
}

QPlainTextEdit *NamedTextEdit(QWidget *parent, const QString &id)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(id);
    // Tab moves on to the next field instead of typing a tab character into the text.
    edit->setTabChangesFocus(true);
    return edit;
}

QCheckBox *NamedCheckBox(QWidget *parent, const QString &id, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(id);
    return box;
}

QRadioButton *NamedRadioButton(QWidget *parent, const QString &id, const QString &text)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(id);
    return button;
}

QGroupBox *TitledGroup(QWidget *parent, const QString &title, QWidget *content)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(group);
    // The layout makes the group the parent of content, whatever its parent was before.
    layout->addWidget(content);
    return group;
}

QComboBox *NamedDropList(QWidget *parent, const QString &id, const QStringList &items)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(id);
    list->addItems(items);
    // Has to follow addItems, because filling an empty combo box selects item 0 by itself.
    list->setCurrentIndex(-1);
    return list;
}

QStringList SubmitFirstRoles()
{
    // The position of a text is its role number, so the order must stay.
    return {QStringLiteral("提交"), QStringLiteral("仅显示")};
}

OkCancelRow MakeDialogButtons(QDialog *dialog, const QString &okText, const QString &cancelText)
{
    OkCancelRow row = MakeOkCancelRow(dialog);
    row.ok->setText(okText);
    // Enter in a line edit of the dialog presses this button.
    row.ok->setDefault(true);
    row.cancel->setText(cancelText);
    return row;
}

BehaviourListPanel *MakeMessagePanel(QWidget *parent, CDlgView *view, bool expressionPar)
{
    auto *panel = new BehaviourListPanel(
        BehaviourKind::MsgQueue, QStringLiteral("1000"),
        {QStringLiteral("1002"), QStringLiteral("增加")},
        {QStringLiteral("1003"), QStringLiteral("编辑")},
        {QStringLiteral("1004"), QStringLiteral("删除")}, parent, expressionPar);
    AttachEntryEditor(panel, view);
    return panel;
}

void SetChecked(QCheckBox *box, int value)
{
    // Any non-zero value sets the mark, and CheckedValue reads it back as 1: a 5 becomes 1 after a
    // round trip.
    box->setChecked(value != 0);
}

int CheckedValue(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

void RefuseInput(QWidget *dialog, const QString &text, const QString &caption)
{
    platform::prompt().messageBox(dialog, text, caption, platform::MB_OK);
}
