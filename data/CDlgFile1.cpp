/*
 * Reads or writes one design record, with its font and child records, through a single Serialize.
 * Exchange works in both directions, so the order of its arguments is the stored format and must
 * not change; the blobs need a branch of their own.
 */
#include "data/CDlgFile1.h"

#include "data/CArchive.h"

#include <climits>

const CRuntimeClass CDlgFile1::classCDlgFile1 = {"CDlgFile1", 1, [] () -> CObject * { return new CDlgFile1; }};

void CDlgFile1::Serialize(CArchive &ar)
{
    ar.Exchange(Kind, Left, Top, Width, Height, Int5, Int6, Int7, Int8, Int9, Int10, Int11, Int12,
                Int13, Int14, Int15, Int16, Int17, Int18);
    ar.Exchange(Str1, Str2, Str3, Str4, Str5, Str6, Str7, Str8, Str9, Str10, Str11, Str12, Str13,
                Str14, Str15, Str16, Str17, Str18, Str19, Str20, Str21, Str22, Str23, Str24,
                Str25, Str26, Str27, Str28, Str29, Str30, Str31, Str32, Str33, Str34, Str35);
    ar.Exchange(Ext1, Ext2, Ext3, Ext4, Ext5, Ext6, Ext7);
    if (ar.IsStoring()) {
        if (Blob1.size() > INT_MAX || Blob2.size() > INT_MAX)
            throw CArchiveException(CArchiveException::genericException);
        // Both lengths come before both blocks.
        ar.WriteInt(Blob1Length());
        ar.WriteInt(Blob2Length());
        ar.Write(Blob1);
        ar.Write(Blob2);
    } else {
        // Lengths of 3 and 5 are followed by 3 and then 5 bytes, so both must be read before
        // ReadBytes takes the first block.
        const int blob1Length = ar.ReadInt();
        const int blob2Length = ar.ReadInt();
        Blob1 = ar.ReadBytes(blob1Length);
        Blob2 = ar.ReadBytes(blob2Length);
    }
    Font.Serialize(ar);
    ar.ExchangeObjectArray(Children);
}
