#pragma once
// Painting the cells of stored report pages on any paint device (screen, printer, PDF).
#include "report/PageMapping.h"

class CReportBand;
class CReportCell;
class QPainter;
class QString;

// A Base64 picture fitted to its aspect within the rectangle's whole millimetres, centred and
// widened by 0.3 mm to the right and downward; nothing when it does not load.
void PaintCellPicture(QPainter &painter, const PageMapping &mapping, const RECT &rect,
                      const QString &base64);
// One cell: its fill (none for 0xFFFFFF), its border lines, then its text, picture or barcode.
void PaintCell(QPainter &painter, const PageMapping &mapping, const CReportCell &cell);
// Every cell of the page, in order.
void PaintPage(QPainter &painter, const PageMapping &mapping, const CReportBand &page);
