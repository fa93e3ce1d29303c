#pragma once
// The design record: one node of a stored design (a window and its controls, a navigation panel
// and its items, a report template). Which property sits in which slot is the business of the
// designer that writes the record and the run-time that reads it.
#include "data/CObject.h"
#include "data/CRuntimeClass.h"
#include "data/CSerialFont.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class CDlgFile1 : public CObject
{
public:
    static const CRuntimeClass classCDlgFile1;
    static const CRuntimeClass &RuntimeClass() { return classCDlgFile1; }

    CDlgFile1() = default;
    // A tree is copied by archiving it and reading it back.
    CDlgFile1(const CDlgFile1 &) = delete;
    CDlgFile1 &operator=(const CDlgFile1 &) = delete;

    const CRuntimeClass *GetRuntimeClass() const override { return &classCDlgFile1; }
    // Kind, the 18 integers, the 35 texts, the 7 flags, both block lengths, both blocks, the
    // font, then the children as an object array.
    void Serialize(CArchive &ar) override;

    // The archived block lengths are the sizes of the blocks.
    int Blob1Length() const { return int(Blob1.size()); }
    int Blob2Length() const { return int(Blob2.size()); }

    // Caption font and text colour ("宋体", height 12).
    CSerialFont Font;
    // ControlKind: 0 the window itself, 8 the grid, 14 a tab page; -1 not set.
    int Kind = -1;
    // Rectangle in the parent's client coordinates, then the kind-specific integer slots.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Int5 = 0;
    int Int6 = 0;
    int Int7 = 0;
    int Int8 = 0;
    int Int9 = 0;
    int Int10 = 0;
    int Int11 = 0;
    int Int12 = 0;
    int Int13 = 0;
    int Int14 = 0;
    int Int15 = 0;
    int Int16 = 0;
    int Int17 = 0;
    int Int18 = 0;
    // Str1 is the control's name (the caption of a navigation-panel item); the rest are
    // kind-specific text slots.
    QString Str1;
    QString Str2;
    QString Str3;
    QString Str4;
    QString Str5;
    QString Str6;
    QString Str7;
    QString Str8;
    QString Str9;
    QString Str10;
    QString Str11;
    QString Str12;
    QString Str13;
    QString Str14;
    QString Str15;
    QString Str16;
    QString Str17;
    QString Str18;
    QString Str19;
    QString Str20;
    QString Str21;
    QString Str22;
    QString Str23;
    QString Str24;
    QString Str25;
    QString Str26;
    QString Str27;
    QString Str28;
    QString Str29;
    QString Str30;
    QString Str31;
    QString Str32;
    QString Str33;
    QString Str34;
    QString Str35;
    // Kind-specific flags. Rule flags: a window (Kind 0 or -1) with triggers has Ext7 = 1; a grid
    // (Kind 8) has Ext6 = 1 for triggers and Ext7 = 1 for SQL calculations.
    int Ext1 = 0;
    int Ext2 = 0;
    int Ext3 = 0;
    int Ext4 = 0;
    int Ext5 = 0;
    int Ext6 = 0;
    int Ext7 = 0;
    QByteArray Blob1;
    QByteArray Blob2;
    std::vector<std::unique_ptr<CDlgFile1>> Children;
};
