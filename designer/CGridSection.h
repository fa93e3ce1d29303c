#pragma once
// 主从显示: master or detail grid and its binding, forced rights, data levels, the Delete key,
// the column formats of the grid's fields, and the message lists sent on a row change and on a
// double click.
#include "controls/DataReplyDocument.h"
#include "designer/CGridSheetPage.h"

class BehaviourListPanel;
class CEditListCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;

class CGridSection : public CGridSheetPage {
    Q_OBJECT
public:
    explicit CGridSection(QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CheckPage() override;
    void WritePage() override;

    // After a field-list refresh: one column-list row per field, then the stored formats.
    void SetFieldColumns(const QList<DataReplyColumn> &columns);
    void CopySavedFormats(const QString &showFormat);
    // Labels and enabled states for 本表作为 (0 master, 1 detail).
    void OnGridTypeChanged(int index);

    CEditListCtrl *FormatList() const { return m_pFormats; }
    BehaviourListPanel *RowChangeMessages() const { return m_pRowMessages; }
    BehaviourListPanel *DoubleClickMessages() const { return m_pDblMessages; }

private:
    QComboBox *m_pGridType;
    QComboBox *m_pMaster;
    QLabel *m_pMasterLabel;
    QComboBox *m_pCascade;
    QLabel *m_pCascadeLabel;
    QPlainTextEdit *m_pRelation;
    QLabel *m_pRelationLabel;
    QLabel *m_pExample;
    QCheckBox *m_pReadOnly;
    QCheckBox *m_pNoAdd;
    QCheckBox *m_pNoDelete;
    QCheckBox *m_pLevel;
    QCheckBox *m_pDelKey;
    CEditListCtrl *m_pFormats;
    BehaviourListPanel *m_pRowMessages;
    BehaviourListPanel *m_pDblMessages;
};
