#pragma once
// What a panel needs of a data grid placed on it (control kind 8): its loading setting, its reload
// flag and its parameter document. The grid control implements this beside its widget class; the
// panel finds it with dynamic_cast.
#include <QString>

class PanelGrid {
public:
    virtual ~PanelGrid() = default;
    // Design Int8: 0 means the panel drives the grid's loading (MT_REFRESH after each fill).
    virtual int LoadingSetting() const = 0;
    // The grid requests its data on MT_REFRESH only while this flag is set.
    virtual void SetReloadFlag(int flag) = 0;
    // The Contents document the grid fills its "?name" parameters from.
    virtual void SetParamDocument(const QString &document) = 0;

    // What a master record's delete asks of a detail grid: the flag of design slot Ext4, the
    // relation text (Str9, pairs masterField=detailName joined by ";"), the data source table
    // (Str3) and the key parameter document (Contents of ITEM, KEY = parameter, text = value)
    // taken from the master record the grid was last refreshed against.
    virtual int Ext4Flag() const { return 0; }
    virtual QString RelationText() const { return {}; }
    virtual QString DataSourceTable() const { return {}; }
    virtual QString KeyParamDocument() const { return {}; }
};
