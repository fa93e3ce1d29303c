#pragma once
// The band properties dialog (template 250 "区段属性设置"): which bands the template has, its extra
// detail groups, and each band's height and grids. It works on the page directly: checking a
// kind creates its band, unchecking deletes it after a question, and the bands are re-stacked
// from the top margin after every change. Every such change marks the template changed at once,
// so that closing the designer after Cancel still offers to save it.
#include <QDialog>

class CReportBand;
class CReportPage;
class CReportView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class CBandPropertyDlg : public QDialog {
    Q_OBJECT
public:
    CBandPropertyDlg(CReportView *view, CReportPage *page, QWidget *parent = nullptr);

    int BandHeight = 0; // mm

    int DoModal();
    void OnInitDialog();
    void OnApply();
    void OnAddGroup();
    void OnDeleteGroup();
    void OnOK();

    QListWidget *BandList() const { return m_pBands; }
    QComboBox *RowList() const { return m_pRows; }
    QListWidget *AttachList() const { return m_pAttached; }
    // The codes of the band list, in order.
    QList<int> Codes() const;
    // Selects the item of a code (showing its band); false when the list has none.
    bool SelectCode(int code);
    // Checks or unchecks the item of a code, as a click on its check box does.
    bool CheckCode(int code, bool checked);

private:
    void addItem(int row, const QString &text, int code, bool checked);
    void showBand(int row);
    void onItemChanged(QListWidgetItem *item);
    void onRowGridChanged();
    void relayout();
    void changed();
    CReportBand *firstBand(int kind) const;
    bool readHeight();

    CReportView *m_pView;
    CReportPage *m_pPage;
    QListWidget *m_pBands;
    QLineEdit *m_pHeight;
    QComboBox *m_pRows;
    QListWidget *m_pAttached;
    QCheckBox *m_pRowFocus;
    QCheckBox *m_pAttachFocus;
    bool m_bUpdating = false;
};
