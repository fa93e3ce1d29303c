#pragma once
// 按钮消息设置: the editor of one entry of an action message list (a button's or a grid row
// operation's): receiver, send condition on the action's outcome, message type and parameter.
// For "导出Word" the button "参数编辑" edits the parameter document in the Word-output editor.
#include "designer/MessageEntryDialog.h"

class QPushButton;

class CButtonMessageEdit : public MessageEntryDialog {
    Q_OBJECT
public:
    explicit CButtonMessageEdit(QWidget *parent = nullptr);

    void ShowTypeHelp() override;
    // 参数编辑: the Word-output parameter editor over the designed window, on the current
    // parameter; its result goes into the parameter.
    void OnEditParameters();

private:
    QPushButton *m_pEditParameters; // 1001
};
