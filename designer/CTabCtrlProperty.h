#pragma once
// TabCtrl属性设置: the pages of a tab strip (kind 13), one row per page in page order. Every page
// operation acts on the live strip at once, on the page at the row's position (two pages may
// share a title), and marks the design modified whether the dialog then closes with "应用" or
// "退出"; "应用" also gives the strip the edited name.
// Object names: the dialog "210"; "name"; the page list "pages" with "add", "edit", "delete" and
// "moveUp"; "应用" "1", "退出" "2".
#include <QDialog>

class CCoolTabCtrl;
class CDlgView;
class QLineEdit;
class QTableWidget;

class CTabCtrlProperty : public QDialog {
    Q_OBJECT
public:
    CTabCtrlProperty(CCoolTabCtrl *strip, CDlgView *view, QWidget *parent = nullptr);

    // The property command's entry: true when closed with "应用".
    static bool Run(QWidget *control, CDlgView *view);

    int DoModal();
    void OnInitDialog();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnMoveUp();
    void OnOK();

private:
    void setRow(int row, const QString &title, const QString &tip);
    // After a page operation: tabs laid out again, the page shown activated (the first page
    // when none is), the design marked modified.
    void pagesChanged();
    int selectedRow() const;

    CCoolTabCtrl *m_pStrip;
    CDlgView *m_pView;
    QLineEdit *m_pName;
    QTableWidget *m_pPages;
};
