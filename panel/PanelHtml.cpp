/*
 * Turns a tree of CDlgFile1 design records into one string of HTML. BuildPanelHtml writes the
 * outer div from the root record and hands the root's children to BuildControlsHtml, which picks a
 * builder by each record's Kind; the group frame and tab strip builders call back into it for
 * their own children. Builders fill fixed patterns through fillPattern, with design texts passed
 * through esc or b64 first. The dataBound string travels by reference through the whole walk and
 * gathers control names joined by ";". BuildPanelHtml clears it before the walk, while
 * BuildControlsHtml appends to whatever it already holds.
 */
#include "panel/PanelHtml.h"

#include "data/Base64.h"
#include "data/CDlgFile1.h"
#include "foundation/ControlKinds.h"
#include "grid/GridRowOperation.h"
#include "platform/XmlText.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// The pattern with each "%s" or "%d" replaced by the next argument, in order.
QString fillPattern(QStringView pattern, std::initializer_list<QString> args)
{
    // The pattern is walked once and arguments are copied straight to the output, so a "%s" inside
    // a caption is never taken for a placeholder. The result is right only when the arguments
    // stand in the order of the placeholders; nothing checks their number or their kind.
    QString out;
    out.reserve(pattern.size() + 64);
    auto next = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Any other "%" stays as it is, for example in "width:100%;". Once the arguments are used
        // up, a remaining placeholder is copied out literally instead of reading past the end of
        // the list.
        if (c == u'%' && i + 1 < pattern.size()
            && (pattern.at(i + 1) == u's' || pattern.at(i + 1) == u'd') && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// fillPattern takes texts for "%d" as well as for "%s", so numbers pass through here first.
QString num(int value)
{
    return QString::number(value);
}

// A design text inside a quoted attribute or as element text: the characters that could end the
// attribute or open markup become character references; characters the page's markup cannot
// carry are left out.
QString esc(const QString &given)
{
    const QString text = XmlCarriableText(given);
    QString out;
    out.reserve(text.size());
    // One pass over the characters keeps the "&" of a new reference from being escaped again:
    // "a<b" becomes "a&lt;b". A text that already holds "&amp;" comes out as "&amp;amp;" and so
    // shows on the page exactly as it was designed.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        // Most attributes written here stand between apostrophes, so this case matters as much as
        // the one for the double quote.
        case u'\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// A text inside a single-quoted script string that itself stands in an attribute.
QString escScriptString(const QString &text)
{
    QString script = text;
    // Backslashes are doubled before apostrophes get theirs; the other way round, the backslash
    // added for an apostrophe would itself be doubled and the string would end early. The text
    // it's becomes it\'s, and esc then turns the apostrophe into a reference, which the browser
    // resolves before the script is read.
    script.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return esc(script);
}

// The base64 alphabet has no quotes, angle brackets or ampersands, so the result goes into an
// attribute without esc. A reader of the page must decode it before use.
QString b64(const QString &text)
{
    return TextToBase64(text);
}

// The flag comes from a different slot for different kinds, for example Ext4 for a label, Ext3 for
// an edit box and Int11 for a grid, so check the builder before reusing a slot.
QString hidden(int flag)
{
    return flag ? QStringLiteral("display:none") : QString();
}

// The leading decimal number of the text (optional sign), 0 when it starts with anything else.
int leadingNumber(const QString &text)
{
    return std::atoi(text.toLatin1().constData());
}

int scaled(int value, double factor)
{
    // The conversion cuts the fraction off and does not round: 110 at 0.95 is 104.5 and gives 104.
    return int(value * factor);
}

// What every element derives from its record's font.
struct FontValues {
    int size = 0;
    // Already escaped by fontValues; builders insert it as it is, and a second esc would damage
    // names holding "&".
    QString face;
    QString colour;
};

FontValues fontValues(const CDlgFile1 &record)
{
    FontValues values;
    const LOGFONTW &font = record.Font.GetLogFont();
    // LOGFONTW marks a character height by a negative number and a cell height by a positive one.
    // The sign is dropped, so -12 and 12 both give 12 pixels.
    values.size = std::abs(font.lfHeight);
    const QString face = font.FaceName();
    values.face = esc(face == QLatin1String("Times New Roman") ? QStringLiteral("宋体") : face);
    const unsigned colour = unsigned(record.Font.GetColor());
    // A Windows colour value keeps red in its lowest byte, while the page wants red first, so the
    // bytes are written from the lowest up. 0x00804020 gives #204080; the width of 2 with "0" as
    // fill keeps small parts at two digits.
    values.colour = QStringLiteral("#%1%2%3")
                        .arg(colour & 0xFF, 2, 16, QLatin1Char('0'))
                        .arg((colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                        .arg((colour >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                        .toUpper();
    return values;
}

void addDataBound(QString &dataBound, const QString &name)
{
    // The separator goes before a name only when something is already there, so "A" and then "B"
    // give "A;B". Names are added unescaped, because the list goes back to the caller and not into
    // the markup, and a repeated name is added again.
    if (!dataBound.isEmpty())
        dataBound += u';';
    dataBound += name;
}

QString labelHtml(const CDlgFile1 &r, QString &dataBound)
{
    const FontValues f = fontValues(r);
    QString align;
    // An Int8 outside 0 to 2 leaves the declaration empty, and the label takes the alignment it
    // inherits.
    switch (r.Int8) {
    case 0: align = QStringLiteral("text-align:left"); break;
    case 1: align = QStringLiteral("text-align:center"); break;
    case 2: align = QStringLiteral("text-align:right"); break;
    default: break;
    }
    // With Ext3 set, a line is as high as the font, so a long text can run over several lines.
    // Otherwise one line fills the label's whole height, which centres a single line vertically: a
    // label 24 high gets line-height 24px.
    const int lineHeight = r.Ext3 ? f.size : r.Height;
    // Cutting with an ellipsis needs three things together: a single-line label (Ext3 is 0),
    // centred text (Int8 is 1) and Ext2 set.
    const QString ellipsis = (r.Ext3 == 0 && r.Int8 == 1 && r.Ext2)
                                 ? QStringLiteral("overflow:hidden;white-space:nowrap;text-overflow:ellipsis")
                                 : QString();
    const QString border =
        r.Int6 ? QStringLiteral(" class='youborder' ") : QStringLiteral(" class='noborder' ");
    // A label counts as data bound when it has a statement of its own in Str3, the text that also
    // goes out as DataSQL.
    if (!r.Str3.isEmpty())
        addDataBound(dataBound, r.Str1);
    return fillPattern(
        u"<span style='%s;line-height:%dpx;left:%dpx;top:%dpx;width:%dpx;height:%dpx;font-size:%dpx;"
        u"color:%s;face=%s;%s;float:left;%s' %s ID='%s' DataSQL='%s' MessageQueue='%s' CtrlID='1' "
        u"ShowType='%d'>%s</span>",
        {align, num(lineHeight), num(r.Left), num(r.Top), num(r.Width), num(r.Height), num(f.size),
         f.colour, f.face, hidden(r.Ext4), ellipsis, border, esc(r.Str1), b64(r.Str3), esc(r.Str5),
         num(r.Int7), esc(r.Str2)});
}

QString groupFrameHtml(const CDlgFile1 &r, QString &dataBound)
{
    const FontValues f = fontValues(r);
    // The children are built between the legend and the closing tag, so they lie inside the frame,
    // and its absolute position makes their own positions count from its corner. Passing Str1 as
    // the container gives the radio buttons directly in this frame a shared group name. The
    // z-index of -1 puts the frame behind controls it overlaps.
    return fillPattern(u"<FieldSet ID='%s' CtrlID='2' style='position:absolute;z-index:-1;FONT-SIZE:%dpx;"
                       u"FONT-FAMILY:%s;FONT-COLOR:%s;left:%dpx;top:%dpx;width:%dpx;height:%dpx;%s' "
                       u"ValType='%d' Value=''><legend>%s</legend>",
                       {esc(r.Str1), num(f.size), f.face, f.colour, num(r.Left), num(r.Top),
                        num(r.Width), num(r.Height), hidden(r.Ext1), num(r.Int5), esc(r.Str2)})
        + BuildControlsHtml(r.Children, dataBound, r.Str1) + QStringLiteral("</FieldSet>");
}

QString editHtml(const CDlgFile1 &r)
{
    QString type;
    // A value outside 0 to 3 writes no type attribute, which a browser treats as a text box. A
    // disabled box (1) cannot take the focus, while a read-only one (2) still can.
    switch (r.Int7) {
    case 0: type = QStringLiteral("type='text'"); break;
    case 1: type = QStringLiteral("type='text' disabled='disabled'"); break;
    case 2: type = QStringLiteral("type='text' readonly='readonly'"); break;
    case 3: type = QStringLiteral("type='password'"); break;
    default: break;
    }
    // The box is written smaller than its design rectangle: 200 by 24 becomes 190 by 20, since 24
    // * 0.8461 is 20.3 and the fraction is cut. Left and Top stay as designed.
    return fillPattern(
        u"<input %s style='left:%dpx;top:%dpx;width:%dpx;height:%dpx;%s' tabindex='%d' "
        u"AcceptDataType='%d' RecordOnlyShift='%d' AllowNull='%d' ID='%s' value='%s' MessageQueue='%s' "
        u"AssistSql='%s' ShowField='%s' ShiftField='%s' FieldTypeXml='%s' CtrlID='3' class='edit' "
        u"ShowType='%d'></input>",
        {type, num(r.Left), num(r.Top), num(scaled(r.Width, 0.95)), num(scaled(r.Height, 0.8461)),
         hidden(r.Ext3), num(r.Int5), num(r.Int6), num(r.Ext1), num(r.Ext2), esc(r.Str1), esc(r.Str2),
         b64(r.Str5), b64(r.Str6), b64(r.Str7), b64(r.Str8), b64(r.Str9), num(r.Int11)});
}

QString textAreaHtml(const CDlgFile1 &r)
{
    // No text of the record is written between the tags, so the area starts empty. Its visibility
    // hangs on Ext2, because Ext1 is taken by AllowNull.
    return fillPattern(u"<textarea rows='2' cols='20'  style='position:absolute;left:%dpx;top:%dpx;"
                       u"z-index:auto;width:%dpx;height:%dpx;%s' AllowNull='%d' tabindex='%d' ID='%s' "
                       u"CtrlID='4' ShowType='%d'></textarea>",
                       {num(r.Left), num(r.Top), num(r.Width), num(r.Height), hidden(r.Ext2),
                        num(r.Ext1), num(r.Int5), esc(r.Str1), num(r.Int6)});
}

QString checkBoxHtml(const CDlgFile1 &r)
{
    const FontValues f = fontValues(r);
    // The label's "for" repeats the id of the input, so a click on the caption toggles the box;
    // the two must stay equal. Position, font and visibility sit on the surrounding span and so
    // move or hide both together.
    return fillPattern(
        u"<span style='position:absolute;left:%dpx;top:%dpx;z-index:auto;FONT-SIZE:%dpx;FONT-FAMILY:%s;"
        u"FONT-COLOR:%s;width:%dpx;height:%dpx;%s' tabindex='%d'><input id='%s' type='checkbox' %s "
        u"SelStr='%s' NoSelStr='%s' MessageQueue='%s' ShowType='%d' CtrlID='5' class='checkbox'/>"
        u"<label for='%s'>%s</label></span>",
        {num(r.Left), num(r.Top), num(f.size), f.face, f.colour, num(r.Width), num(r.Height),
         hidden(r.Ext1), num(r.Int5), esc(r.Str1),
         r.Int6 ? QStringLiteral(" Checked='checked' ") : QString(), esc(r.Str3), esc(r.Str4),
         b64(r.Str5), num(r.Int7), esc(r.Str1), esc(r.Str2)});
}

QString dropDownHtml(const CDlgFile1 &r, QString &dataBound)
{
    const int width = scaled(r.Width, 0.95);
    // -1 matches no item, so the loop below leaves the value alone unless Str4 asks for an item by
    // number.
    int chosen = -1;
    QString value;
    // Str4 is either the starting text itself or, with "@", the zero-based number of an option:
    // "@2" with the options "A;B;C" starts with C. A number past the last option leaves the box
    // empty.
    if (r.Str4.contains(u'@'))
        chosen = leadingNumber(r.Str4.mid(1));
    else
        value = r.Str4;
    QString table;
    int items = 0;
    // A space in Str2 marks it as a statement and not as a list of options. No table is written
    // then, items stays 0, and an "@" number finds nothing to choose.
    if (!r.Str2.contains(u' ')) {
        table = QStringLiteral("<table class='check'>");
        // Empty parts are dropped before counting, so in "A;;C" the option C has number 1.
        for (const QString &item : r.Str2.split(u';', Qt::SkipEmptyParts)) {
            table += fillPattern(u"<tr class='DropDownItem'><td border='0' nowrap>%s</td></tr>",
                                 {esc(item)});
            if (items == chosen)
                value = item;
            ++items;
        }
        table += QStringLiteral("</table>");
    }
    // The list is an element of its own, with the control's name plus "_01" as its id, placed 20
    // pixels below the top of the input. It gets 20 pixels for each option up to 120: four options
    // give 80, nine give 120.
    QString html = fillPattern(u"<div ID='%s' style='left:%dpx;top:%dpx;width:%dpx;height:%dpx;' "
                               u"class='DropItem'>",
                               {esc(r.Str1 + QStringLiteral("_01")), num(r.Left), num(r.Top + 20),
                                num(width), num(std::min(20 * items, 120))})
                   + table + QStringLiteral("</div>");
    html += fillPattern(u"<input type='text' id='%s' AllowNull='%d' DataCommand='%s' MessageQueue='%s' "
                        u"CtrlID='6' style='width:%dpx;position:absolute;left:%dpx;top:%dpx;"
                        u"z-index:auto;%s' tabindex='%d' %s class='DropDown' value='%s' ShowType='%d'/>",
                        {esc(r.Str1), num(r.Ext1), b64(r.Str2), b64(r.Str3), num(width), num(r.Left),
                         num(r.Top), hidden(r.Ext3), num(r.Int5),
                         r.Int6 ? QStringLiteral(" readonly='readonly' ") : QString(), esc(value),
                         num(r.Int7)});
    // The name is reported as data bound when Str2 holds neither ";", which separates fixed
    // options, nor "?", which marks a parameter.
    if (!r.Str2.contains(u';') && !r.Str2.contains(u'?'))
        addDataBound(dataBound, r.Str1);
    return html;
}

QString dateTimeHtml(const CDlgFile1 &r)
{
    QString format;
    // Values other than 1 and 2 fall back to the date alone. The page gets both forms: the raw
    // number as DateFormat and the pattern as Format.
    switch (r.Int6) {
    case 1: format = QStringLiteral("yyyy-MM-dd HH:mm:ss"); break;
    case 2: format = QStringLiteral("HH:mm:ss"); break;
    default: format = QStringLiteral("yyyy-MM-dd"); break;
    }
    // The input is read-only, so a user cannot type into it and its value has to come from script.
    // The onchange attribute stands in double quotes because the script inside uses apostrophes,
    // which is why the name goes through escScriptString and not just esc.
    return fillPattern(
        u"<input type='text' id='%s' CtrlID='7' MessageQueue='%s' StartNull='%d' tabindex='%d' "
        u"DateFormat='%d' ShowType='%d' style='position:absolute;z-index:auto;left:%dpx;top:%dpx;"
        u"width:%dpx;%s' readonly='readonly' Format='%s' class='Wdate' onchange=\"CalMessage('%s')\"/>",
        {esc(r.Str1), b64(r.Str2), num(r.Ext1), num(r.Int5), num(r.Int6), num(r.Int7), num(r.Left),
         num(r.Top), num(scaled(r.Width, 0.95)), hidden(r.Ext2), format, escScriptString(r.Str1)});
}

// The grid's operation column: one link holding one image element that carries the attributes of
// every operation of the stored list; empty for an empty or unreadable list.
QString operationColumnHtml(const QString &document)
{
    // A list without operations gives an empty text, so the grid's FixColOprateString is then
    // built from nothing and not from a link without a purpose.
    const QList<GridRowOperation> operations = ParseRowOperations(document);
    if (operations.isEmpty())
        return {};
    // IMAGENUM is an index into this table, so the order of the names is part of the stored
    // format: add new pictures at the end.
    static const char *const pictures[] = {"new2.gif", "delete_18.gif", "2.gif", "pass_1.gif",
                                           "r_icon.gif", "ico_dian.gif", "icon-forums.gif",
                                           "priority.gif", "attach.gif"};
    QString html = QStringLiteral(
        "<a href='#' style='outline: none;' hidefocus='true'><img class='GridOprate' border='0'");
    for (const GridRowOperation &operation : operations) {
        // A text that does not start with a number counts as 0 and gets the first picture. A
        // number outside the table writes no src attribute, but the other attributes still follow.
        const int picture = leadingNumber(operation.IMAGENUM);
        if (picture >= 0 && picture < int(std::size(pictures)))
            html += QStringLiteral(" src='TemporaryPath/Image/%1'").arg(QLatin1String(pictures[picture]));
        html += fillPattern(u" title='%s'", {esc(operation.IMAGETIP)});
        html += fillPattern(u" DataSQL='%s'", {b64(operation.SQL)});
        html += fillPattern(u" AfterSuccessTip='%s'", {esc(operation.SUCCESSTIP)});
        html += fillPattern(u" AfterLoseTip='%s'", {esc(operation.FAILEDTIP)});
        html += fillPattern(u" BeforeVerify='%s'", {b64(operation.VERIFY)});
        html += fillPattern(u" MessageQueue='%s'", {b64(operation.MESSAGE)});
    }
    return html + QStringLiteral("></img></a>");
}

QString gridHtml(const CDlgFile1 &r, QString &dataBound)
{
    // The opening tag is left unfinished here. The pieces below add attributes to it, and the last
    // literal closes it with ">", so a new attribute has to be added before that one. Int11
    // decides the visibility because Ext1 to Ext5 carry the grid's rights and level settings.
    QString html = fillPattern(u"<div style='position:absolute;z-index:auto;left:%dpx;top:%dpx;"
                               u"width:%dpx;height:%dpx;%s' class='GridTable'",
                               {num(r.Left), num(r.Top), num(r.Width), num(r.Height), hidden(r.Int11)});
    html += fillPattern(u" id='%s' CtrlID='8' PageRecordCount='%d' GridType='%d' ROnly='%d' NoAdd='%d' "
                        u"NoDelete='%d' LevelRelationDealWith='%d' IsLevel='%d' SQLText='%s' "
                        u"DataList='%s' DataKeyField='%s'",
                        {esc(r.Str1), num(r.Int5), num(r.Int8), num(r.Ext1), num(r.Ext2), num(r.Ext3),
                         num(r.Ext4), num(r.Ext5), b64(r.Str2), esc(r.Str3), esc(r.Str4)});
    html += fillPattern(u" AutoField='%s' AutoFieldRegulation='%s' SumField='%s' AvgField='%s' "
                        u"RelationRegulation='%s' DataShowDlgName='%s' ParWndID='%s' "
                        u"RecordCountName='%s' RecordPageName='%s'",
                        {esc(r.Str5), b64(r.Str6), esc(r.Str7), esc(r.Str8), esc(r.Str9), esc(r.Str10),
                         esc(r.Str11), esc(r.Str12), esc(r.Str13)});
    html += fillPattern(u" CurPageName='%s' MastDataName='%s' CompareField='%s' TitleField='%s' "
                        u"CompareRegulation='%s' SqlVerify='%s' BeforeDelTip='%s' "
                        u"AfterDelSuccessTip='%s'",
                        {esc(r.Str14), esc(r.Str15), esc(r.Str16), esc(r.Str17), b64(r.Str18),
                         b64(r.Str19), esc(r.Str20), esc(r.Str21)});
    html += fillPattern(u" AfterDelLossTip='%s' AfterAddSuccessTip='%s' AfterAddLostTip='%s' "
                        u"AfterEditSuccessTip='%s' AfterEditLostTip='%s' ShowFormat='%s'",
                        {esc(r.Str22), esc(r.Str23), esc(r.Str24), esc(r.Str25), esc(r.Str26),
                         b64(r.Str27)});
    // The operation column is finished markup with quotes of its own, so it travels as base64
    // inside the attribute. The statements in it were encoded once already and need a second
    // decoding after the column is unpacked.
    html += fillPattern(u" AddDlgName='%s' DataLookDlgName='%s' FixColOprateString='%s' "
                        u"MessageQueue='%s'",
                        {esc(r.Str28), esc(r.Str31), b64(operationColumnHtml(r.Str32)), b64(r.Str33)});
    // These values are the same for every grid: one page, no filter and no sort. The inner table
    // shows a loading picture as the grid's first content.
    html += QStringLiteral(
        " Init='1' HasPage='1' RecordCnt='1' PageIndex='1' PageCnt='1' FilterCondition='' Sort='' "
        "SortField='' SortType='' HasNoInit='0' NSQLText=''>"
        "<table width='100%' height='100%'><tr><td width='100%' height='100%' align='center' "
        "valign='middle'><img ID='Donwloading' src='TemporaryPath/Image/workflow/loading.gif'>"
        "</td></tr></table></div>");
    // Int8 of 0 means that the panel drives the grid's loading, so only such a grid is reported by
    // name.
    if (r.Int8 == 0)
        addDataBound(dataBound, r.Str1);
    return html;
}

QString pictureHtml(const CDlgFile1 &r)
{
    return fillPattern(u"<image style='left:%dpx;top:%dpx;width:%dpx;height:%dpx;%s' src='' NewData='' "
                       u"DataFrom='%d' ID='%s' CtrlID='9'  class='PicCtrl' FileName='' "
                       u"ShowType='%d'></image>",
                       {num(r.Left), num(r.Top), num(r.Width), num(r.Height), hidden(r.Ext1),
                        num(r.Ext1), esc(r.Str1), num(r.Int5)});
}

QString attachmentHtml(const CDlgFile1 &r)
{
    const FontValues f = fontValues(r);
    // The line height equals the element's height, which centres one line of text vertically. The
    // span is written without content, and ImageUrl and NewData start empty.
    return fillPattern(u"<span style='line-height:%dpx;left:%dpx;top:%dpx;width:%dpx;height:%dpx;"
                       u"FONT-SIZE:%dpx;FONT-FAMILY:%s;FONT-COLOR:%s;%s' id='%s' OleDataField='%s' "
                       u"CtrlID='10' ImageUrl='' NewData='' class='OleCtrl' ShowType='%d'></span>",
                       {num(r.Height), num(r.Left), num(r.Top), num(r.Width), num(r.Height),
                        num(f.size), f.face, f.colour, hidden(r.Ext1), esc(r.Str1), esc(r.Str2),
                        num(r.Int5)});
}

QString radioHtml(const CDlgFile1 &r, const QString &container)
{
    // Browsers let one radio button per name be chosen, so the container's name is what makes the
    // buttons of one frame exclude each other. Str2 serves as both the submitted value and the
    // caption. The label is placed apart from the button: with Left 10, Top 20 and Height 20 it
    // stands at 25, 25. Its font is fixed, whatever the record's own font says.
    return fillPattern(
        u"<input id='%s' CtrlID='11' type='radio' name='%s' %s MessageQueue='%s' value='%s' "
        u"style='position:absolute;left:%dpx;top:%dpx;height:%dpx;' class='Radio'/><label for='%s' "
        u"align='left' valign='middle' style='position:absolute;left:%dpx;top:%dpx;width:%dpx;"
        u"height:13px;z-index:auto;FONT-SIZE:12px;FONT-FAMILY:宋体;FONT-COLOR:#000000'>%s</label>",
        {esc(r.Str1), esc(container), r.Int5 ? QStringLiteral(" checked='checked' ") : QString(),
         b64(r.Str3), esc(r.Str2), num(r.Left), num(r.Top), num(r.Height), esc(r.Str1),
         num(r.Left + 15), num(r.Top + r.Height / 2 - 5), num(r.Width - 12), esc(r.Str2)});
}

QString buttonHtml(const CDlgFile1 &r)
{
    const bool hasPicture = !r.Blob1.isEmpty();
    const bool iconLeft = hasPicture && r.Int6 == 0;
    // Int6 places the picture and means something only when there is one. A button with a picture
    // and an unknown placement gives no markup at all, while one without a picture ignores Int6.
    if (hasPicture && r.Int6 != 0 && r.Int6 != 1 && r.Int6 != 2)
        return {};
    // The two patterns differ in one blank before class and take the same arguments in the same
    // order, so a change to one has to be made in the other too. The link stays open here; the
    // text in end closes it.
    const QString link = fillPattern(
        iconLeft ? QStringView(u"<a href='#' hidefocus='true' ID='%s' DataSQL='%s' BeforeVerify='%s' "
                               u"ParWndID='%s' AfterSuccessTip='%s' AfterLoseTip='%s' MessageQueue='%s' "
                               u"CtrlID='12' style='left:%dpx;top:%dpx;width:%dpx;height:%dpx;%s' "
                               u"title='%s' class='WButton'>")
                 : QStringView(u"<a href='#' hidefocus='true' ID='%s' DataSQL='%s' BeforeVerify='%s' "
                               u"ParWndID='%s' AfterSuccessTip='%s' AfterLoseTip='%s' MessageQueue='%s' "
                               u"CtrlID='12' style='left:%dpx;top:%dpx;width:%dpx;height:%dpx;%s' "
                               u"title='%s'  class='WButton'>"),
        {esc(r.Str1), b64(r.Str3), b64(r.Str5), esc(r.Str4), esc(r.Str6), esc(r.Str7), b64(r.Str8),
         num(r.Left), num(r.Top), num(r.Width), num(r.Height), hidden(r.Ext1), esc(r.Str9)});
    const QString width = num(r.Width), height = num(r.Height), caption = esc(r.Str2);
    const QString icon = EncodeBase64(r.Blob1);
    const QStringView captionCell = u"<td class=wf_toolbutton>%s</td>";
    const QStringView iconCell =
        u"<td nowrap class=wf_toolbutton><img border='0' src='data:image/x-icon;base64,%s'/></td>";
    const QString table = fillPattern(
        u"<table class=wf_userformtable_noborder style='width:%dpx;height:%dpx'><tr>", {width, height});
    const QString end = QStringLiteral("</tr></table></a>");
    if (!hasPicture)
        return link + table + fillPattern(captionCell, {caption}) + end;
    // 2 puts the caption before the picture, and 1 puts the picture in a row of its own above the
    // caption.
    switch (r.Int6) {
    case 2:
        return link + table + fillPattern(captionCell, {caption}) + fillPattern(iconCell, {icon}) + end;
    case 1:
        return link + table + fillPattern(iconCell, {icon}) + QStringLiteral("</tr><tr>")
            + fillPattern(captionCell, {caption}) + end;
    // Only 0 arrives here, the picture before the caption, because the check at the top has
    // already returned for other values.
    default:
        return link + table + fillPattern(iconCell, {icon}) + fillPattern(captionCell, {caption}) + end;
    }
}

QString tabStripHtml(const CDlgFile1 &r, QString &dataBound)
{
    // Empty children are left out before anything is numbered, so that tab heads, page bodies and
    // the ItemCnt value all count the same pages.
    std::vector<const CDlgFile1 *> pages;
    for (const auto &child : r.Children)
        if (child)
            pages.push_back(child.get());
    const QString name = esc(r.Str1);
    QString html = fillPattern(u"<div id='%s' CtrlID='13' style='z-index:auto;padding:0px;"
                               u"position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;border:1;'>",
                               {name, num(r.Left), num(r.Top), num(r.Width), num(r.Height)});
    html += QStringLiteral("<div style='position:absolute;left:0px;top:0px;width:100%;height:24px;"
                           "overflow:auto'><ul class='TabBarLevel'>");
    const QString count = num(int(pages.size()));
    // Head i gets the strip's name followed by i as its id, and II carries the same number: a
    // strip named T with two pages has T0 and T1. The first head starts as the selected one,
    // matching the page shown below.
    for (size_t i = 0; i < pages.size(); ++i)
        html += fillPattern(u"<li %s ID='%s%d' CtrlID='14'><a href='#' II='%d' IDPar='' ItemCnt='%d' "
                            u"class='TabItem'>%s</a></li>",
                            {i == 0 ? QStringLiteral(" class='Selected'") : QString(), name,
                             num(int(i)), num(int(i)), count, esc(pages[i]->Str1)});
    html += QStringLiteral("</ul></div>");
    // The row of tab heads takes the top 24 pixels, so a strip 300 high leaves 276 for a page. The
    // offset of 24px in the page styles must follow any change of that height.
    const QString pageHeight = num(r.Height - 24);
    for (size_t i = 0; i < pages.size(); ++i) {
        // The first page starts visible and the others carry display:none. All of them are built
        // at once, so controls on hidden pages are in the markup and in dataBound too.
        const QString style =
            i == 0 ? fillPattern(u"style='position:absolute;left:opx;top:24px;z-index:auto;"
                                 u"height:%dpx;'",
                                 {pageHeight})
                   : fillPattern(u"style='display:none;z-index:auto;position:absolute;left:opx;"
                                 u"top:24px;height:%dpx;'",
                                 {pageHeight});
        html += fillPattern(u"<div class='HackBox' id='TabItem%d' %s>", {num(int(i)), style});
        // The container handed down is the strip and not the page, so radio buttons placed
        // directly on any of its pages share one group name.
        html += BuildControlsHtml(pages[i]->Children, dataBound, r.Str1) + QStringLiteral("</div>");
    }
    return html + QStringLiteral("</div>");
}

QString chartHtml(const CDlgFile1 &r)
{
    // The element has no content; type, angles, captions and field names go out as attributes for
    // whatever draws the chart on the page.
    return fillPattern(
        u"<div id='%s' CtrlID='15' ChartType='%d' ShowType='%d' XAngle='%d' Coordinate='%d' "
        u"PageRecordCnt='%d' ChartGetData='%d' MastGrid='%s' SignField='%s' DataGetField='%s' "
        u"ChartCaption='%s' XCaption='%s' YCaption='%s' style='position:absolute;left:%dpx;top:%dpx;"
        u"width:%dpx;height:%dpx;%s' class='GridTable'></div>",
        {esc(r.Str1), num(r.Int5), num(r.Int7), num(r.Int8), num(r.Int9), num(r.Int10), num(r.Int11),
         esc(r.Str2), esc(r.Str3), esc(r.Str4), esc(r.Str5), esc(r.Str6), esc(r.Str7), num(r.Left),
         num(r.Top), num(r.Width), num(r.Height), hidden(r.Ext1)});
}

QString checkedListHtml(const CDlgFile1 &r, QString &dataBound)
{
    const QString name = esc(r.Str1);
    QString html = fillPattern(u"<div id='%s' CtrlID='20' DataCommand='%s' ShowType='%d' "
                               u"style='position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;"
                               u"OVERFLOW:auto;z-index:auto;%s'>",
                               {name, b64(r.Str2), num(r.Int6), num(r.Left), num(r.Top), num(r.Width),
                                num(r.Height), hidden(r.Ext1)});
    html += QStringLiteral("<table class='check'>");
    // Options are written out when Str2 holds a ";". Otherwise the table stays empty and Str2
    // reaches the page only as DataCommand.
    if (r.Str2.contains(u';')) {
        const QStringList parts = r.Str2.split(u';');
        // The number in a box's id is the position in the split text, with empty parts counted:
        // "A;;C" gives CheckBox0 and CheckBox2. The drop-down list numbers its options
        // differently, without the empty parts.
        for (int i = 0; i < parts.size(); ++i) {
            if (parts.at(i).isEmpty())
                continue;
            const QString item = esc(parts.at(i));
            html += fillPattern(u"<tr><td nowrap><input id='%sCheckBox%d' type='checkbox' Caption='%s'/>"
                                u"<label for='%sCheckBox%d'  class='checklabel'>%s</label></td></tr>",
                                {name, num(i), item, name, num(i), item});
        }
    }
    html += QStringLiteral("</table></div>");
    // The first character is left out of the search for ";", so a separator in that place alone
    // does not keep the name off the list. A "?" anywhere does.
    if (!r.Str2.mid(1).contains(u';') && !r.Str2.contains(u'?'))
        addDataBound(dataBound, r.Str1);
    return html;
}

QString treeHtml(const CDlgFile1 &r, QString &dataBound)
{
    // The style attribute stands in double quotes here because the url inside it uses apostrophes.
    QString html = fillPattern(
        u"<div class=treeItem noWrap style=\"background-image:url('TemporaryPath/Image/page/bg_2.jpg');"
        u"background-repeat:repeat-x;position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;"
        u"OVERFLOW:auto;z-index:auto;%s\" ",
        {num(r.Left), num(r.Top), num(r.Width), num(r.Height), hidden(r.Ext1)});
    html += fillPattern(u" ID='%s'  CtrlID='21' DataCommand='%s' DataListName='%s' RootNodeName='%s' "
                        u"AutoIDField='%s' ParentIDField='%s' NodeNameField='%s'",
                        {esc(r.Str1), b64(r.Str2), esc(r.Str3), esc(r.Str4), esc(r.Str5), esc(r.Str6),
                         esc(r.Str7)});
    html += fillPattern(u" AddDlgName='%s' EditDlgName='%s' MessageQueue='%s' AutoField='%s' "
                        u"AutoFieldRegulation='%s'>",
                        {esc(r.Str9), esc(r.Str10), b64(r.Str11), esc(r.Str12), b64(r.Str13)});
    // Str5 goes in unescaped because the whole text is turned into base64 before it reaches the
    // attribute.
    const QString nodes =
        fillPattern(u"{'%s':{'val':'0','url':''},'%s':{'val':'-1','url':''}}", {r.Str5, r.Str5});
    html += fillPattern(u"<IMG align=absMiddle src='TemporaryPath/js/Ctrl/css/xtree/Rminus.gif' "
                        u"width=16 height=22><IMG  align=absMiddle "
                        u"src='TemporaryPath/js/Ctrl/css/xtree/open.png' width=16 height=16>"
                        u"<SPAN class=treeItem-unselect NodePar='%s'>%s</SPAN>",
                        {b64(nodes), esc(r.Str4)});
    // A tree is added whatever its statement looks like, unlike lists, labels and grids, which
    // have a condition.
    addDataBound(dataBound, r.Str1);
    return html + QStringLiteral("</div>");
}

} // namespace

// Children are written in design order, so names enter dataBound in that order as well, with those
// of nested controls at the place of their parent. The container is used by radio buttons alone;
// frames and tab strips pass their own name to the next level instead.
QString BuildControlsHtml(const std::vector<std::unique_ptr<CDlgFile1>> &children,
                          QString &dataBound, const QString &container)
{
    QString html;
    for (const auto &child : children) {
        if (!child)
            continue;
        const CDlgFile1 &r = *child;
        switch (r.Kind) {
        case CK_STATIC: html += labelHtml(r, dataBound); break;
        case CK_GROUP: html += groupFrameHtml(r, dataBound); break;
        case CK_EDIT: html += editHtml(r); break;
        case CK_RICHEDIT: html += textAreaHtml(r); break;
        case CK_CHECK: html += checkBoxHtml(r); break;
        case CK_LISTBOX: html += dropDownHtml(r, dataBound); break;
        case CK_DATETIME: html += dateTimeHtml(r); break;
        case CK_GRID: html += gridHtml(r, dataBound); break;
        case CK_PICTURE: html += pictureHtml(r); break;
        case CK_OLE: html += attachmentHtml(r); break;
        case CK_RADIO: html += radioHtml(r, container); break;
        case CK_BUTTON: html += buttonHtml(r); break;
        case CK_TABCTRL: html += tabStripHtml(r, dataBound); break;
        case CK_CHART: html += chartHtml(r); break;
        case CK_CHECKLISTBOX: html += checkedListHtml(r, dataBound); break;
        case CK_TREE: html += treeHtml(r, dataBound); break;
        default: break; // kinds without a page element
        }
    }
    return html;
}

QString BuildPanelHtml(const CDlgFile1 *root, QString &dataBound)
{
    // Cleared before the check for a missing root, so a caller that reuses its string never sees
    // the names of an earlier panel.
    dataBound.clear();
    if (!root)
        return {};
    // Str3 may hold a full statement or just a table name; the absence of a space tells them
    // apart. "orders" becomes "select * from orders", while an empty text stays empty and gives no
    // statement.
    QString source = root->Str3;
    if (!source.isEmpty() && !source.contains(u' '))
        source = QStringLiteral("select * from ") + source;
    // A panel with a data source of its own comes first in the list; the names of its controls are
    // appended behind it, so this has to happen before the children are built.
    if (!root->Str3.isEmpty())
        dataBound = root->Str1;
    // The root is placed at 0, 0 whatever its record says; only its width and height are taken
    // from the design. The div stays open until the children have been added.
    QString html = fillPattern(
        u"<div ID='%s' style='position:absolute;left:0px;top:0px;width:%dpx;height:%dpx;z-index:auto' "
        u"ROnly='%d' NoAdd='%d' NoDelete='%d' IsLevel='%d' CtrlID='0' SQLText='%s' DataList='%s' "
        u"DataKeyField='%s' ParWndID='%s' AutoField='%s' AutoFieldRegulation='%s' ChildTable='%s' "
        u"SqlVerify='%s' FieldCalText='%s' InitMsgQueue='%s' InitCalText='%s' AutoKeyVal=''>",
        {esc(root->Str1), num(root->Width), num(root->Height), num(root->Ext1), num(root->Ext2),
         num(root->Ext3), num(root->Ext4), b64(source), esc(root->Str4), esc(root->Str5),
         esc(root->Str6), esc(root->Str7), esc(root->Str8), esc(root->Str9), esc(root->Str10),
         esc(root->Str11), esc(root->Str13), esc(root->Str14)});
    // The root's name is the container here, so radio buttons standing directly on the panel form
    // one group.
    html += BuildControlsHtml(root->Children, dataBound, root->Str1);
    return html + QStringLiteral("</div>");
}
