#pragma once
// 面板静态控件属性设置: a text item's caption, font and page (chosen by the name of the page's
// button; the empty entry is every page).
#include <QDialog>

class CStaticCh;
class CTransView;
class QComboBox;
class QLineEdit;

class CNavigateStaticProperty : public QDialog {
    Q_OBJECT
public:
    CNavigateStaticProperty(CStaticCh *item, CTransView *view, QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnFont();
    void OnOK();

private:
    CStaticCh *m_pItem;
    CTransView *m_pView;
    QLineEdit *m_pCaption;
    QComboBox *m_pPages;
};
