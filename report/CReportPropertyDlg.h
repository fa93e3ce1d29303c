#pragma once
// The report properties dialog (template 248 "报表属性设置"): report type, paper size, margins,
// the master and detail grids of the report's data window, and where the pages print: a
// printer, or a ticket printer on a serial port with its list of ticket actions.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

class CReportPropertyDlg : public QDialog {
    Q_OBJECT
public:
    explicit CReportPropertyDlg(QWidget *parent = nullptr);

    QString ReportId;
    int ParentNodeId = -1;
    int ReportType = 0;
    int PageWidth = 210;
    int PageHeight = 290;
    int LeftMargin = 20;
    int RightMargin = 20;
    int TopMargin = 20;
    int BottomMargin = 20;
    QString MasterName;
    QString DetailNames;
    int PrintType = 0;
    QString PrintPort;
    QString ActionStr;

    // Fills the lists from the data window and shows the members, then runs modally; 1 on OK.
    int DoModal();
    void OnInitDialog();
    void OnOK();

    QComboBox *MasterList() const { return m_pMasters; }
    QListWidget *DetailList() const { return m_pDetails; }
    QTableWidget *ActionTable() const { return m_pActions; }
    // Appends a ticket action row: action 0-3, character size 0-3, text.
    void AddActionRow(int action, int size, const QString &text);

private:
    QLineEdit *intEdit(int id);
    bool readEdits();
    QString actionDocument() const;
    void showActions();

    QLineEdit *m_pId;
    QComboBox *m_pType;
    QComboBox *m_pMasters;
    QListWidget *m_pDetails;
    QComboBox *m_pPrintType;
    QLineEdit *m_pPort;
    QTableWidget *m_pActions;
};
