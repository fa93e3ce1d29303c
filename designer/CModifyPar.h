#pragma once
// A modal dialog that asks for one line of text that must not be empty (a node name, the name of
// a database to create). The caller presets the entered text, the prompt and the caption.
#include <QDialog>

class QLabel;
class QLineEdit;

class CModifyPar : public QDialog {
    Q_OBJECT
public:
    explicit CModifyPar(QWidget *parent = nullptr);

    QString EnteredText;
    QString Prompt;
    QString Caption;

    int DoModal();
    void OnInitDialog();
    void OnOK();

private:
    QLabel *m_pPrompt;
    QLineEdit *m_pEntry;
};
