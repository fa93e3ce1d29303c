/*
 * Copies a design record's numbered slots into the grid's named settings. Each assignment fixes
 * which slot means which setting, so changing a pair alters how stored records are read.
 */
#include "grid/GridSettings.h"

#include "data/CDlgFile1.h"

void ReadGridSettings(const CDlgFile1 &r, GridSettings *s)
{
    s->Name = r.Str1;
    s->SQLText = r.Str2;
    s->DataList = r.Str3;
    s->DataKeyField = r.Str4;
    s->AutoField = r.Str5;
    s->AutoFieldRegulation = r.Str6;
    s->SumField = r.Str7;
    s->AvgField = r.Str8;
    s->RelationRegulation = r.Str9;
    s->DataShowDlgName = r.Str10;
    s->ParWndID = r.Str11;
    s->RecordCountName = r.Str12;
    s->RecordPageName = r.Str13;
    s->CurPageName = r.Str14;
    s->MastDataName = r.Str15;
    s->CompareField = r.Str16;
    s->TitleField = r.Str17;
    s->CompareRegulation = r.Str18;
    // The record's text replaces the default prompt even when it is empty; defaults survive only
    // in members not assigned here.
    s->BeforeDelTip = r.Str20;
    s->AfterDelSuccessTip = r.Str21;
    s->AfterDelLossTip = r.Str22;
    s->AfterAddSuccessTip = r.Str23;
    s->AfterAddLostTip = r.Str24;
    s->AfterEditSuccessTip = r.Str25;
    s->AfterEditLostTip = r.Str26;
    s->ShowFormat = r.Str27;
    s->AddDlgName = r.Str28;
    // The numbering jumps from Str28 to Str31; the two retired texts declared between these
    // settings are left untouched.
    s->DataLookDlgName = r.Str31;
    s->FixColOprateString = r.Str32;
    s->MessageQueue = r.Str33;
    s->DblClickMessageQueue = r.Str34;
    s->CountSQLText = r.Str35;
    // Replaces the default of 100 with whatever the record holds, zero included.
    s->PageRecordCount = r.Int5;
    s->SecondInt = r.Int6;
    s->ThirdInt = r.Int7;
    s->GridType = r.Int8;
    s->FifthInt = r.Int9;
    s->DelKeyDelete = r.Int10;
    s->Hidden = r.Int11;
    s->ParamSource = r.Int12;
    s->ROnly = r.Ext1;
    s->NoAdd = r.Ext2;
    s->NoDelete = r.Ext3;
    s->LevelRelationDealWith = r.Ext4;
    s->IsLevel = r.Ext5;
    s->HasTriggers = r.Ext6;
    s->HasSqlCal = r.Ext7;
}
