#pragma once
// GridList属性: the property dialog of the report-style pick list (kind 27): name, data source
// statement, value field, role, hidden flag and the column formats of the statement's fields.
// Leaving the statement box after it was edited reads the fields again; nothing reaches the list
// before OK.
#include <QDialog>

class CEditListCtrl;
class CGridList;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CGridListProperty : public QDialog {
    Q_OBJECT
public:
    explicit CGridListProperty(QWidget *parent = nullptr);

    CGridList *List = nullptr;

    int DoModal();
    void OnInitDialog();
    void OnOK();
    // The field query after the statement box lost the focus (once it was edited).
    void OnSqlFocusLost();

    CEditListCtrl *FormatList() const { return m_pFormats; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_pName;
    QPlainTextEdit *m_pSql;
    QLineEdit *m_pValueField;
    CEditListCtrl *m_pFormats;
    QComboBox *m_pRole;
    QCheckBox *m_pHidden;
    // Set by the first edit of the statement and kept: every later focus loss queries again.
    bool m_bSqlChanged = false;
};

// The property command's dialog of a pick list (kind 27).
bool EditGridListProperties(QWidget *control, class CDlgView *view);
