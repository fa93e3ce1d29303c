#pragma once
// The parameter document of an automatic transaction: root Contents, one child element per ?name
// parameter of its query, named by the parameter, with the value as text.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// IsXmlElementName: whether a parameter name can be an element of the document.
#include "data/ReplyDocuments.h"

using ParameterValues = QList<QPair<QString, QString>>;

// The root's child elements (name, text) in order; empty when the text does not parse.
ParameterValues ReadParameterDocument(const QString &document);
// The document of the values, in order.
QString WriteParameterDocument(const ParameterValues &values);
// The distinct ?name parameters of a query in order of first appearance.
QStringList QueryParameterNames(const QString &sqlText);
// The value stored for name; null when the document has no element of that name.
QString StoredParameter(const ParameterValues &values, const QString &name);
// A request's key document: root of the given name, one ITEM per pair, attribute KEY = the key,
// the value as text.
QString WriteKeyItems(const QString &root, const ParameterValues &items);
