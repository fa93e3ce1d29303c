/*
 * Answers report requests from the Model table, where each report node keeps its template as an
 * object in ShowObject. The two reading handlers query the nodes and let writeEntry turn each
 * record into a ROW of a Contents document. The height handler reads the template object, changes
 * one value and stores the object again. All three set Status to 1 only at the end, so on every
 * early return the reply keeps the status it came with.
 */
#include "data/ReportRequests.h"

#include "data/CADORecordset.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/DataDocument.h"
#include "data/ObjectArchive.h"
#include "data/ReplyValueForm.h"
#include "platform/TextConvert.h"

#include <QXmlStreamWriter>

namespace {

// Both reading handlers filter by this node type, so an ID that belongs to another kind of node
// finds no record and gets no document.
constexpr int kReportNode = 4;

// One ROW of report entries for the current record; false when its template does not read.
bool writeEntry(QXmlStreamWriter &writer, CADORecordset &model)
{
    const auto page = ObjectAs<CDlgFile1>(model.GetFieldObject(QStringLiteral("ShowObject")));
    // Tested before the ROW is opened, so a record whose template does not read leaves nothing
    // half written in the document.
    if (!page)
        return false;
    writer.writeStartElement(QStringLiteral("ROW"));
    writer.writeAttribute(QStringLiteral("NODENAME"),
                          model.GetFieldText(QStringLiteral("NodeName"), kDecimals, kDateAndTime));
    writer.writeAttribute(QStringLiteral("ROWLISTCTRL"), page->Str1);
    writer.writeAttribute(QStringLiteral("ATTACHLISTCTRL"), page->Str2);
    // The node's ID is the text of the ROW element, while its name and the two list settings are
    // attributes. Attributes must be written before the text, since the stream writer closes the
    // start tag with the first characters.
    writer.writeCharacters(model.GetFieldText(QStringLiteral("ID"), kDecimals, kDateAndTime));
    writer.writeEndElement();
    return true;
}

} // namespace

void HandleGetChildPanels(CLocalDataService &service, CSendData &request, CGetData &reply,
                          const SessionContext &)
{
    CADORecordset model(&service.Connection());
    if (!model.OpenQuery(QStringLiteral("select ID,NodeName,ShowObject from Model where "
                                        "ParentID=%1 and NodeType=%2")
                             .arg(request.Param)
                             .arg(kReportNode))
        || model.GetRecordCount() <= 0)
        return;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    // The result of writeEntry is ignored on purpose: with three nodes and one unreadable template
    // the reply holds two ROWs. If none can be read, the reply still succeeds with an empty
    // Contents element.
    for (model.MoveFirst(); !model.IsEOF(); model.MoveNext())
        writeEntry(writer, model); // an unreadable template is passed over
    reply.DataXml = EndXmlDocument(writer, text);
    reply.Status = 1;
}

void HandleGetPanel(CLocalDataService &service, CSendData &request, CGetData &reply,
                    const SessionContext &)
{
    CADORecordset model(&service.Connection());
    if (!model.OpenQuery(QStringLiteral("select ID,NodeName,ShowObject from Model where ID=%1 "
                                        "and NodeType=%2")
                             .arg(request.Param)
                             .arg(kReportNode))
        || model.GetRecordCount() <= 0)
        return;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    // Here the one entry is the whole answer, so an unreadable template ends the request without a
    // document, unlike in the list above.
    if (!writeEntry(writer, model))
        return;
    reply.DataXml = EndXmlDocument(writer, text);
    reply.Status = 1;
}

void HandleSetReportHeight(CLocalDataService &service, CSendData &request, CGetData &reply,
                           const SessionContext &)
{
    CADORecordset model(&service.Connection());
    if (!model.OpenQuery(QStringLiteral("select * from Model where ID=%1").arg(request.Param))
        || model.GetRecordCount() <= 0)
        return;
    // The complete template is loaded because the field is stored as one object; writing back the
    // same object keeps its other values.
    auto page = ObjectAs<CDlgFile1>(model.GetFieldObject(QStringLiteral("ShowObject")));
    if (!page)
        return;
    page->Int7 = LeadingInt(request.CountSql);
    model.Edit();
    // Update runs only when the object was put into the field, and the reply succeeds only when
    // both steps did.
    if (model.SetFieldObject(page.get(), QStringLiteral("ShowObject")) && model.Update())
        reply.Status = 1;
}
