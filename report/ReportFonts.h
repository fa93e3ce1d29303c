#pragma once
// The fonts of report cells. Designs name Windows faces (宋体, 黑体, Times New Roman, …); they are
// mapped once to installed faces, so that screen and PDF show the same Chinese text.
#include <QFont>

class CSerialFont;

// Installs the face substitutions; later calls do nothing.
void InstallReportFontSubstitutions();
// The cell's face, weight and character height (the description's height in hundredths of a
// millimetre) at pixelsPerUnit device pixels per hundredth of a millimetre.
QFont ReportCellFont(const CSerialFont &font, double pixelsPerUnit);
