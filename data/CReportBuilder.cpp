#include "data/CReportBuilder.h"

#include "data/CADORecordset.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CSendData.h"
#include "data/DataDocument.h"
#include "data/ObjectArchive.h"

#include <QXmlStreamWriter>

CReportBuilder::CReportBuilder(const CSendData &request, CDbConnection &connection)
    : m_request(request), m_connection(connection)
{
    CADORecordset model(&m_connection);
    if (model.OpenQuery(QStringLiteral("select ShowObject from Model where ID=%1").arg(m_request.Param))
        && model.GetRecordCount() > 0)
        m_template = ObjectAs<CDlgFile1>(model.GetFieldObject(QStringLiteral("ShowObject")));
}

CReportBuilder::~CReportBuilder() = default;

// The page settings sit in the template's root: Int6 width and Int7 height (mm), Int5 the report
// type, Int12 the print target, Str3 the ticket printer's port and Str4 its action document.
void CReportBuilder::BuildPages(CGetData &reply)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    if (m_template) {
        writer.writeTextElement(QStringLiteral("PAGEWIDTH"), QString::number(m_template->Int6));
        writer.writeTextElement(QStringLiteral("PAGEHEIGHT"), QString::number(m_template->Int7));
        writer.writeTextElement(QStringLiteral("REPORTTYPE"), QString::number(m_template->Int5));
        writer.writeTextElement(QStringLiteral("PRINTTYPE"), QString::number(m_template->Int12));
        writer.writeTextElement(QStringLiteral("PRINTPORT"), m_template->Str3);
        writer.writeTextElement(QStringLiteral("ACTIONSTR"), m_template->Str4);
    }
    reply.DataXml = EndXmlDocument(writer, text);
}
