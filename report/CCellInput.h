#pragma once
// The cell import dialog (template 277 "导入单元格"): a row of cells in one band from the fields
// of a data source, each optionally preceded by a title cell.
#include <QDialog>

class CReportPage;
class CReportView;
class QCheckBox;
class QComboBox;
class QListWidget;

class CCellInput : public QDialog {
    Q_OBJECT
public:
    CCellInput(CReportView *view, CReportPage *page, int parentNodeId, QWidget *parent = nullptr);

    int DoModal();
    void OnInitDialog();
    void OnOK();

    QComboBox *SourceBands() const { return m_pSourceBands; }
    QComboBox *TargetBands() const { return m_pTargetBands; }
    QComboBox *Sources() const { return m_pSources; }
    QComboBox *ImportTypes() const { return m_pTypes; }
    QListWidget *Fields() const { return m_pFields; }
    QCheckBox *TitleCheck() const { return m_pTitle; }
    // Choices as the user makes them, with their notifications.
    void ChooseSourceBand(int index);
    void ChooseSource(int index);

private:
    CReportView *m_pView;
    CReportPage *m_pPage;
    int m_nParentNodeId;
    QComboBox *m_pSourceBands;
    QComboBox *m_pTargetBands;
    QComboBox *m_pSources;
    QComboBox *m_pTypes;
    QListWidget *m_pFields;
    QCheckBox *m_pTitle;
};
