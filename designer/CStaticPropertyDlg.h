#pragma once
// 静态控件属性: the property dialog of a label. Reads the live label on opening and writes its
// members on 应用, showing caption, frame, horizontal alignment and ellipsis on the canvas at once;
// a font chosen with 字体设置 reaches the label at once and stays after 退出 (the design is then
// marked changed). The message list is written without EXPRESSIONPAR.
//
// Object names: "name" 控件名称, "caption" 窗口标题, "role" 本控件作为, "hidden" 控件隐藏,
// "saveFirst" 前排保存, "font" 字体设置, "flat" 平面 / "sunken" 沉陷, "multiLine" 允许多行,
// "ellipsis" 允许省略, "left" 居左 / "centre" 居中 / "right" 居右, "top" 居上 / "middle" 居中,
// "sql" 数据源命令, the message list "1000" with "1002"-"1004", 应用 "1", 退出 "2".
#include <QDialog>

class BehaviourListPanel;
class CDlgView;
class CStaticCh;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

class CStaticPropertyDlg : public QDialog {
    Q_OBJECT
public:
    CStaticPropertyDlg(CStaticCh *label, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when the dialog closed with 应用.
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnFont();
    void OnOK();

private:
    CStaticCh *m_pLabel;
    CDlgView *m_pView;
    QLineEdit *m_pName;
    QLineEdit *m_pCaption;
    QComboBox *m_pRole;
    QCheckBox *m_pHidden;
    QCheckBox *m_pSaveFirst;
    QRadioButton *m_pFlat;
    QRadioButton *m_pSunken;
    QCheckBox *m_pMultiLine;
    QCheckBox *m_pEllipsis;
    QRadioButton *m_pLeft;
    QRadioButton *m_pCentre;
    QRadioButton *m_pRight;
    QRadioButton *m_pTop;
    QRadioButton *m_pMiddle;
    QPlainTextEdit *m_pSql;
    BehaviourListPanel *m_pMessages;
};
