#pragma once
// Texts the data grid builds for its requests and page controls: the page list. (Key lists, their
// literals and the key select: data/KeyValueList.h; relation pairs: data/MasterKeys.h.)
#include <QString>
#include <QStringList>

// ADO types the grid formats as numbers (4, 5, 6, 131) and as dates (7, 133, 134, 135).
bool IsDecimalAdoType(int type);
bool IsDateAdoType(int type);

// The page list of the page control: "...", first .. last, "...." around page +- 50/100.
QStringList BuildPageList(int page, int pageCount);
// The page list as a Contents document of ITEM texts.
QString PageListDocument(const QStringList &pages);
