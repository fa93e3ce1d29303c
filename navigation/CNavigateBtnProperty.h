#pragma once
// 面板导航控件属性设置: a page button's caption, font, look (标准 raised, 平铺 flat), icon side,
// icon and description. The page it switches to is fixed when it is placed.
#include <QDialog>

class COwnerButton;
class CTransView;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CNavigateBtnProperty : public QDialog {
    Q_OBJECT
public:
    CNavigateBtnProperty(COwnerButton *item, CTransView *view, QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnFont();
    void OnIcon();
    void OnOK();

private:
    COwnerButton *m_pItem;
    QLineEdit *m_pCaption;
    QComboBox *m_pLook;
    QComboBox *m_pAlign;
    QPlainTextEdit *m_pDescription;
};
