#pragma once
// The configuration settings of a data grid, as the designer edits them and the design record
// stores them, with their defaults.
#include <QString>


struct GridSettings {
    QString Name; // control name: key of the window's control list, receiver name of messages
    QString SQLText;
    QString DataList;
    QString DataKeyField;
    QString AutoField;
    QString AutoFieldRegulation;
    QString SumField;
    QString AvgField;
    QString RelationRegulation;
    QString DataShowDlgName;
    QString ParWndID;
    QString RecordCountName;
    QString RecordPageName;
    QString CurPageName;
    QString MastDataName;
    QString CompareField;
    QString TitleField;
    QString CompareRegulation;
    QString SqlVerify;
    QString BeforeDelTip = QStringLiteral("您真的要删除当前记录吗?");
    QString AfterDelSuccessTip;
    QString AfterDelLossTip = QStringLiteral("删除失败");
    QString AfterAddSuccessTip;
    QString AfterAddLostTip = QStringLiteral("新增失败");
    QString AfterEditSuccessTip;
    QString AfterEditLostTip = QStringLiteral("更新失败");
    QString ShowFormat;
    QString AddDlgName;
    QString RetiredText1; // emptied by the related-calculation page; not stored
    QString RetiredText2;
    QString DataLookDlgName;
    QString FixColOprateString;
    QString MessageQueue;
    QString DblClickMessageQueue;
    QString CountSQLText;
    int PageRecordCount = 100;
    int SecondInt = 0; // stored only
    int ThirdInt = 0;  // stored only
    int GridType = 0;  // 0 master, 1 detail
    int FifthInt = 0;  // stored only
    int DelKeyDelete = 0;
    int Hidden = 0;
    int ParamSource = 0;
    int ROnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    int LevelRelationDealWith = 1;
    int IsLevel = 0;
    int HasTriggers = 0;
    int HasSqlCal = 0;
};
