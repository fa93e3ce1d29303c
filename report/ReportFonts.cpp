/*
 * Turns a cell's stored font description into a QFont for a given scale, with the Windows face
 * names mapped to installed families first.
 */
#include "report/ReportFonts.h"

#include "data/CSerialFont.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <mutex>

void InstallReportFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList chinese = {QStringLiteral("WenQuanYi Micro Hei"),
                                     QStringLiteral("Noto Sans CJK SC")};
        for (const char *face : {"宋体", "黑体", "仿宋", "楷体", "新宋体", "仿宋_GB2312",
                                 "楷体_GB2312", "隶书", "幼圆", "微软雅黑", "SimSun", "SimHei"})
            QFont::insertSubstitutions(QString::fromUtf8(face), chinese);
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                                   {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    });
}

QFont ReportCellFont(const CSerialFont &font, double pixelsPerUnit)
{
    // Done here as well, so a caller need not install the substitutions beforehand.
    InstallReportFontSubstitutions();
    const LOGFONTW &description = font.GetLogFont();
    QFont result(description.FaceName());
    // The sign of lfHeight is dropped, as only the size matters here: -423 at 0.1 pixels per unit
    // gives 42.3, rounded to 42 pixels.
    const double height = std::abs(double(description.lfHeight)) * pixelsPerUnit;
    // QFont does not accept a pixel size of 0 or less, so tiny scales stop at 1.
    result.setPixelSize(std::max(1, int(std::lround(height))));
    // A weight of 0 means "don't care" in a LOGFONT and becomes normal, 400.
    const int weight = description.lfWeight <= 0 ? 400 : description.lfWeight;
    result.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    result.setItalic(description.lfItalic != 0);
    result.setUnderline(description.lfUnderline != 0);
    return result;
}
