/*
 * Copies a window's design settings between its stored record and the panel. Load and save share
 * one list of slot and property pairs and differ only in the direction of the lambda's assignment,
 * so a pair added there works both ways.
 */
#include "panel/WindowRecord.h"

#include "data/CDlgFile1.h"
#include "panel/PanelEngine.h"

namespace {

// Runs f(slot, property) for every text and every number the window stores.
template <class Record, class Panel, class F>
void eachWindowSlot(Record &r, Panel &p, F f)
{
    f(r.Str1, p.WindowName);
    f(r.Str2, p.Caption);
    f(r.Str3, p.DataSql);
    f(r.Str4, p.DataTable);
    f(r.Str5, p.KeyFields);
    f(r.Str6, p.ParamWindow);
    f(r.Str7, p.AutoField);
    f(r.Str8, p.AutoRule);
    f(r.Str9, p.DetailBinding);
    f(r.Str11, p.FieldCalculations);
    f(r.Str13, p.InitialMessages);
    f(r.Str14, p.InitialCalculations);
    f(r.Int5, p.WindowType);
    f(r.Int6, p.MasterTarget);
    f(r.Int7, p.ShowType);
    f(r.Ext1, p.ForcedReadOnly);
    f(r.Ext2, p.ForcedNoAdd);
    f(r.Ext3, p.ForcedNoDelete);
    f(r.Ext4, p.Ext4Value);
    f(r.Ext5, p.EnterOk);
    f(r.Ext6, p.ViewLock);
    f(r.Ext7, p.HasTriggers);
}

} // namespace

void LoadWindowRecord(const CDlgFile1 &root, PanelEngine &panel)
{
    eachWindowSlot(root, panel, [](const auto &slot, auto &property) { property = slot; });
    // Read outside the shared list, so a loaded value is not written back by a save.
    panel.Str10Text = root.Str10;
}

void SaveWindowRecord(const PanelEngine &panel, CDlgFile1 &root)
{
    eachWindowSlot(root, panel, [](auto &slot, const auto &property) { slot = property; });
    root.Str10.clear();
    root.Str12.clear();
}
