#pragma once
// 给表格导入记录数组件: asks for the grid or icon view and the names of the three controls that
// will show its record count, page count and current page. Names the control leaves unset are
// proposed from the digits of its name. OK refuses names that controls of the window already
// carry. The dialog changes nothing; the canvas places and binds from its answer.
#include <QDialog>
#include <QString>

class CDlgView;
class QComboBox;
class QLabel;
class QLineEdit;

class CInputGridRecord : public QDialog {
    Q_OBJECT
public:
    explicit CInputGridRecord(CDlgView *view, QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnSelectGrid();
    void OnOK();

    QString GridName;
    QString RecordCountName;
    QString PageCountName;
    QString CurrentPageName;

private:
    CDlgView *m_pView;
    QComboBox *m_pGrid;          // 1002
    QLineEdit *m_pRecordCount;   // 1010
    QLabel *m_pRecordCountNote;  // 1046
    QLineEdit *m_pPageCount;     // 1011
    QLabel *m_pPageCountNote;    // 1047
    QLineEdit *m_pCurrentPage;   // 1012
    QLabel *m_pCurrentPageNote;  // 1048
};
