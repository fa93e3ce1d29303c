#pragma once
// The XML a request carries in its texts (documents of values, keys, rows, Word parameters), checked
// before any reader reads it.
#include <QString>

class CSendData;

// Why a text of the request that holds an XML document passes the bounds of XmlShapeRefusal (256
// levels, 256 attributes on one element); the empty text when none does.
QString RequestXmlRefusal(const CSendData &request);
