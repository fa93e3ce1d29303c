#pragma once
// The shape of a request's XML checked before a reader reads it: in one pass over the text, the
// nesting of its elements and the attributes of each. A tree reader (QDomDocument) and the code
// that walks its tree recurse once per level, and QXmlStreamReader compares each attribute with
// those before it, so a deep or wide document would cost a thread's stack or time squared.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

struct XmlShapeBound {
    int depth = 256;      // levels of elements (the root is level 1)
    int attributes = 256; // attributes of one element
};

// Why the document passes the bound ("嵌套超过32层" or "一个元素的属性超过256个"), or the empty
// text when it stays within it. Markup that is not well formed passes: its reader refuses it.
QString XmlShapeRefusal(QStringView document, const XmlShapeBound &bound = {});
QString XmlShapeRefusal(QByteArrayView utf8, const XmlShapeBound &bound = {});
