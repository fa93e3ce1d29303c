#pragma once
// Button属性设置: the property dialog of a command button. It reads the live button when it opens
// and writes every property back into it on "应用": name, caption, icon and its position, button
// type, hot key, hidden flag, the SQL run on a click, the parameter window, asynchronous
// execution, the tips, the pre-check list and the messages sent after success. "退出" leaves the
// button as it was.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

class BehaviourListPanel;
class CDlgView;
class CWBButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CButtonProperty : public QDialog {
    Q_OBJECT
public:
    explicit CButtonProperty(QWidget *parent = nullptr);

    CWBButton *m_pButton = nullptr;
    CDlgView *m_pView = nullptr;
    // The bytes of the icon file chosen while the dialog is open; empty when none was chosen.
    QByteArray m_IconBytes;

    int DoModal();
    void OnInitDialog();
    // 选择图标...: reads the chosen file; bytes that are no icon are refused with a message.
    void OnChooseIcon();
    void OnOK();

    BehaviourListPanel *MessagePanel() const { return m_pMessages; }
    BehaviourListPanel *VerifyPanel() const { return m_pVerify; }

private:
    QLineEdit *m_pName;
    QLineEdit *m_pCaption;
    QComboBox *m_pIconPos;
    QComboBox *m_pButtonType;
    QComboBox *m_pHotKey;
    QCheckBox *m_pHidden;
    QPlainTextEdit *m_pSql;
    QComboBox *m_pParamWindow;
    QComboBox *m_pAsync;
    QLineEdit *m_pSuccessTip;
    QLineEdit *m_pFailureTip;
    QPlainTextEdit *m_pHoverTip;
    BehaviourListPanel *m_pVerify;
    BehaviourListPanel *m_pMessages;
};

// The hot-key texts of the combo, in their order ("无" first, an empty item before "Esc").
QStringList HotKeyTexts();
// The combo text of a virtual-key code: "无" for -1 and every code not in the table.
QString HotKeyText(int code);
// The code of a combo text: -1 for "无", the empty item and every text not in the table.
int HotKeyCode(const QString &text);

// Runs the dialog on a button of the canvas; true when it was closed with "应用".
bool EditButtonProperties(QWidget *control, CDlgView *view);
