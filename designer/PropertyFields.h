#pragma once
// The fields the control property dialogs are built from: edits, check boxes and drop lists
// named by their resource id (or a fixed name where the dialog has none), the two dialog buttons,
// the message list panel and the refusal box of an empty required text.
#include "shell/OkCancelRow.h"

#include <QString>
#include <QStringList>

class BehaviourListPanel;
class CDlgView;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

QLineEdit *NamedLineEdit(QWidget *parent, const QString &id);
QPlainTextEdit *NamedTextEdit(QWidget *parent, const QString &id);
QCheckBox *NamedCheckBox(QWidget *parent, const QString &id, const QString &text);
QRadioButton *NamedRadioButton(QWidget *parent, const QString &id, const QString &text);
// A titled frame around one widget.
QGroupBox *TitledGroup(QWidget *parent, const QString &title, QWidget *content);
// A drop list of the items, opened without a selection.
QComboBox *NamedDropList(QWidget *parent, const QString &id, const QStringList &items);

// The role items of the controls that number submit first: 0 "提交", 1 "仅显示".
QStringList SubmitFirstRoles();

// The OK ("1") and cancel ("2") buttons with the dialog's own labels ("应用"/"退出" or
// "确定"/"取消"); cancel rejects, the caller connects OK to its OnOK.
OkCancelRow MakeDialogButtons(QDialog *dialog, const QString &okText, const QString &cancelText);

// The general message list (list "1000", buttons "1002" 增加, "1003" 编辑, "1004" 删除) with the
// message editor over the designer's control list; expressionPar says whether the written rows
// carry an empty EXPRESSIONPAR.
BehaviourListPanel *MakeMessagePanel(QWidget *parent, CDlgView *view, bool expressionPar);

// Check boxes hold their member as 0/1.
void SetChecked(QCheckBox *box, int value);
int CheckedValue(const QCheckBox *box);

// An OK box with the text; the dialog stays open. caption empty: a box without a title.
void RefuseInput(QWidget *dialog, const QString &text, const QString &caption = QString());
