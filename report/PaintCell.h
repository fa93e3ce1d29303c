#pragma once
// Painting the cells of stored report pages on any paint device (screen, printer, PDF).
#include "report/PageMapping.h"

class CReportBand;
class CReportCell;
class QPainter;

// One cell: its fill (none for 0xFFFFFF), its border lines, then its text, picture or barcode.
void PaintCell(QPainter &painter, const PageMapping &mapping, const CReportCell &cell);
// Every cell of the page, in order.
void PaintPage(QPainter &painter, const PageMapping &mapping, const CReportBand &page);
