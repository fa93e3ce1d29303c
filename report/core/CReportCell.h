#pragma once
// One cell of a report band: its rectangle, what it shows and how. Template cells are relative to
// their band; generated cells carry their display text in Picture and, in Rect, their left and top
// on the page followed by their width and height; stored page cells hold the absolute rectangle.
#include "data/CObject.h"
#include "data/CRuntimeClass.h"
#include "data/CSerialFont.h"
#include "platform/WinTypes.h"

#include <QString>

class CReportCell : public CObject
{
public:
    static const CRuntimeClass classCReportCell;
    static const CRuntimeClass &RuntimeClass() { return classCReportCell; }

    // The defaults of a new cell; its font is 宋体, height -328 (3.28 mm), weight 400, black.
    CReportCell();

    const CRuntimeClass *GetRuntimeClass() const override { return &classCReportCell; }
    // Name, Rect, the colours, the type, the data fields, the borders, Picture, DisplayRule,
    // QuerySql, then the font.
    void Serialize(CArchive &ar) override;

    // Copies every field except Font and Selected, as assigning one cell to another does.
    void CopyFields(const CReportCell &other);
    // The same, and also the font's face name, height, weight and colour.
    void CopyWithFont(const CReportCell &other);

    // The value, or the result of the display rule with "?Name" standing for the value.
    QString ApplyDisplayRule(const QString &value) const;

    QString Name;
    RECT Rect;
    int BackColor = 0xFFFFFF; // 0xFFFFFF: no fill
    int LineColor = 0;
    int Type = 0;
    QString SourceCtrl;
    QString Field;
    int RefRow = -1;
    int RefCol = -1;
    int Format = 0;
    int Precision = 2;
    int HAlign = 1;
    int VAlign = 1;
    int LeftLine = 1;
    int TopLine = 1;
    int RightLine = 1;
    int BottomLine = 1;
    CSerialFont Font;
    QString Picture;
    QString DisplayRule;
    QString QuerySql;
    // The designer's selection flag: neither stored nor copied.
    int Selected = 0;
};
