#pragma once
// Reading a page-list document back into page objects: its settings, and one CReportBand per
// "PAGE<n>" element (n = 1, 2, … while it exists) whose cells hold their absolute rectangles.
#include <QString>

#include <memory>
#include <vector>

class CReportBand;

struct PageListSettings {
    QString printPort;
    QString actionStr;
    int printType = -1; // -1 when the document has none
    int pageWidth = 0;  // mm
    int pageHeight = 0;
};

// False, with nothing read, for a document that does not parse.
bool ReadPageList(const QString &document, PageListSettings *settings,
                  std::vector<std::unique_ptr<CReportBand>> *pages);
