/*
 * Holds what a report cell shows and how: stores it through an archive, copies it from one cell to
 * another and turns a value into its displayed text.
 */
#include "report/core/CReportCell.h"

#include "data/CArchive.h"
#include "report/core/CellDisplayRule.h"

const CRuntimeClass CReportCell::classCReportCell = {"CReportCell", 0,
                                                     []() -> CObject * { return new CReportCell; }};

namespace {

constexpr int kDefaultFontHeight = -328;

void exchangeRect(CArchive &ar, RECT &rect)
{
    ar.Exchange(rect.left, rect.top, rect.right, rect.bottom);
}

} // namespace

CReportCell::CReportCell()
{
    Font.SetHeight(kDefaultFontHeight);
}

void CReportCell::Serialize(CArchive &ar)
{
    // Reordering or adding a call changes the stored layout, so data written before would no
    // longer read correctly.
    ar.Exchange(Name);
    exchangeRect(ar, Rect);
    ar.Exchange(BackColor, LineColor, Type, SourceCtrl, Field, RefRow, RefCol, Format, Precision,
                HAlign, VAlign, LeftLine, TopLine, RightLine, BottomLine, Picture, DisplayRule,
                QuerySql);
    Font.Serialize(ar);
}

// A field added to the class must be added here as well as in Serialize, or the copies made for
// each page lose it.
void CReportCell::CopyFields(const CReportCell &other)
{
    if (&other == this)
        return;
    Name = other.Name;
    Rect = other.Rect;
    BackColor = other.BackColor;
    LineColor = other.LineColor;
    Type = other.Type;
    SourceCtrl = other.SourceCtrl;
    Field = other.Field;
    RefRow = other.RefRow;
    RefCol = other.RefCol;
    Format = other.Format;
    Precision = other.Precision;
    HAlign = other.HAlign;
    VAlign = other.VAlign;
    LeftLine = other.LeftLine;
    TopLine = other.TopLine;
    RightLine = other.RightLine;
    BottomLine = other.BottomLine;
    Picture = other.Picture;
    DisplayRule = other.DisplayRule;
    QuerySql = other.QuerySql;
}

void CReportCell::CopyWithFont(const CReportCell &other)
{
    CopyFields(other);
    // CopyFields skips the font, so without this step a page's copied cells would keep the
    // constructor's default one.
    other.Font.CopyTo(Font);
}

QString CReportCell::ApplyDisplayRule(const QString &value) const
{
    return CellDisplayRule(*this).Apply(value);
}
