#pragma once
// 导入控件: the auto-import tool's dialog. It picks where the fields come from (a data source of
// the parent node's stored window, one of the designed window's own stored window, or none), the
// fields, and the layout, and hands them back as one settings document (Result): root Contents
// with LEAD, ROWCNT, COLCNT, GETCAP, CAPWID, CAPHGT, CTRLWID, CTRLHGT, HSIZE and VSIZE, then an
// ITEM with one FIELD (attribute TYPE, the ADO type) per checked field. It creates no control.
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

class CFieldInput : public QDialog {
    Q_OBJECT
public:
    // One data source of a stored window: the window itself, a grid or a tree.
    struct DataSource {
        int unused = 0;
        QString sql;
        QString table;
        QString name;
    };

    explicit CFieldInput(QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnSelectLead();
    void OnSelectSource();
    void OnSelectAll(bool checked);
    void OnOK();

    // The data sources of a node's stored window: the window's own (unless its Int7 is
    // negative), then its grids and trees, looking into tab pages but not group boxes. Empty when
    // the node is no operation window (NodeType 2 or 5) or holds no readable design.
    static QList<DataSource> LoadDataSources(int nodeId);

    QString Result;
    int NodeId = -1;
    int ParentId = -1;

private:
    QList<DataSource> &sourcesOf(int lead);

    QList<DataSource> m_ParentSources;
    QList<DataSource> m_OwnSources;
    QComboBox *m_pLead;        // 1002
    QListWidget *m_pSources;   // 1000
    QListWidget *m_pFields;    // 1001, checkable items, the ADO type in the item data
    QCheckBox *m_pAll;         // 1039
    QLineEdit *m_pColumns;     // 1010
    QLineEdit *m_pRows;        // 1011
    QCheckBox *m_pCaptions;    // 1016
    QLineEdit *m_pNumbers[6];  // 1012, 1013, 1014, 1015, 1017, 1018
    int m_nRows = 0;
    int m_nColumns = 0;
    int m_nSizes[6] = {60, 25, 100, 25, 10, 10};
};
