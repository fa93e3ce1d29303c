#pragma once
// 消息编辑: the editor of one entry of a general message list: receiver, send condition, message
// type, parameter and the JavaScript condition that guards the message.
#include "designer/MessageEntryDialog.h"

class CMessageEdit : public MessageEntryDialog {
    Q_OBJECT
public:
    explicit CMessageEdit(QWidget *parent = nullptr);

    QString Condition; // the ITEM text

    void OnInitDialog() override;

protected:
    void ReadFields() override;
    QString ExtraRefusal() const override;

private:
    QPlainTextEdit *m_pExpression; // 1011
};
