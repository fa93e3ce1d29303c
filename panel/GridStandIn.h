#pragma once
// A minimal grid control for panels until the data grid is wired in: it takes the grid slots a
// panel gives it, answers the panel's grid contract and records the commands it receives.
#include "panel/PanelGrid.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QWidget>

class CDlgFile1;

class GridStandIn : public QWidget, public PanelGrid {
    Q_OBJECT
public:
    explicit GridStandIn(QWidget *parent = nullptr);

    // Loads the slots the panel builder gives a grid (Int8 is the loading setting).
    void LoadDesign(const CDlgFile1 &record, int modelId, const QString &openParams);
    bool Create(const QRect &rect, QWidget *parent);

    int LoadingSetting() const override { return m_nLoading; }
    void SetReloadFlag(int flag) override { m_nReload = flag; }
    void SetParamDocument(const QString &document) override { m_strParams = document; }
    int Ext4Flag() const override { return m_nExt4; }
    QString RelationText() const override { return m_strRelation; }
    QString DataSourceTable() const override { return m_strTable; }
    QString KeyParamDocument() const override { return m_strKeyParams; }

    QString m_strName;
    int m_nModelId = -1;
    int m_nLoading = 0;
    int m_nReload = 1;
    int m_nReadOnly = 0;
    int m_nNoAdd = 0;
    int m_nNoDelete = 0;
    QString m_strParams;
    QString m_strTable;     // Str3
    QString m_strRelation;  // Str9
    int m_nExt4 = 0;
    QString m_strKeyParams;
    // Every WM_DATACHANGE code received, with whether it carried a record.
    struct Received {
        int code;
        bool withArgs;
        int reloadFlag;
    };
    QList<Received> received;

protected:
    bool event(QEvent *e) override;

private:
    // Builds the key parameter document from the master record of a MT_REFRESH and the relation.
    void takeMasterRecord(const QString &dataXml);
};
