#pragma once
// The cell dialog (template 251 "单元格设置"): a cell's name, type, data source and field, its
// rectangle, display rule, query, format and style. Only the types that make sense in the cell's
// band are offered, and the fields are read from the report's data window.
#include "report/CellStyleControls.h"

#include <QDialog>

class CReportBand;
class CReportCell;
class CReportPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CCellPropertyDlg : public QDialog {
    Q_OBJECT
public:
    CCellPropertyDlg(CReportPage *page, CReportBand *band, CReportCell *cell, int parentNodeId,
                     QWidget *parent = nullptr);

    // Set when a colour, the font or a picture was taken into the cell at once.
    int ChangedAtOnce = 0;

    int DoModal();
    void OnInitDialog();
    void OnOK();

    // The cell types offered in a band of this kind, in list order.
    static QList<int> OfferedTypes(int bandKind);

    QComboBox *TypeList() const { return m_pTypes; }
    QComboBox *SourceList() const { return m_pSources; }
    QComboBox *FieldList() const { return m_pFields; }
    QComboBox *FormatList() const { return m_pFormats; }
    QLabel *FormatLabel() const { return m_pFormatLabel; }
    // Where a list report's totals go: shown while a 总合计 or 总平均 is chosen in its 表尾, which
    // reads the master grid's focus row only.
    QLabel *TotalNotice() const { return m_pTotalNotice; }
    static QString ListFooterTotalText();
    // Selects a type as the user does, running the type change.
    void ChooseType(int type);
    void ChooseSource(const QString &name);
    void ChooseField(const QString &name);

private:
    enum FormatChoice { FormatNone, FormatDate, FormatAmount, FormatPicture };
    void setFormats(FormatChoice choice);
    void onTypeChanged();
    void onFieldChanged();
    void fillFields(const QString &source);
    void addBandSources(const CReportBand &band, QStringList *names) const;
    int selectedType() const;
    QLineEdit *edit(int id) const;

    CReportPage *m_pPage;
    CReportBand *m_pBand;
    CReportCell *m_pCell;
    int m_nParentNodeId;
    QLineEdit *m_pName;
    QComboBox *m_pTypes;
    QComboBox *m_pSources;
    QComboBox *m_pFields;
    QComboBox *m_pFormats;
    QLabel *m_pFormatLabel;
    QLabel *m_pTotalNotice;
    QPlainTextEdit *m_pRule;
    QPlainTextEdit *m_pQuery;
    CellStyleControls m_style;
};
