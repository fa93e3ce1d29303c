/*
 * Copies a grid's design slots into plain fields and logs the WM_DATACHANGE commands sent to it. A
 * refresh that carries a record turns the master row into the key parameter document, using the
 * relation text from LoadDesign, so LoadDesign has to run before the first refresh.
 */
#include "panel/GridStandIn.h"

#include "controls/ControlContract.h"
#include "controls/DataReplyDocument.h"
#include "data/CDlgFile1.h"
#include "platform/Messages.h"
#include "shell/core/MessageType.h"
#include "shell/core/WholeWords.h"
#include "shell/core/WindowMessages.h"

#include <QXmlStreamWriter>

GridStandIn::GridStandIn(QWidget *parent)
    : QWidget(parent)
{
}

void GridStandIn::LoadDesign(const CDlgFile1 &record, int modelId, const QString &openParams)
{
    m_strName = record.Str1;
    m_nLoading = record.Int8;
    m_nReadOnly = record.Ext1;
    m_nNoAdd = record.Ext2;
    m_nNoDelete = record.Ext3;
    m_nExt4 = record.Ext4;
    m_strTable = record.Str3;
    m_strRelation = record.Str9;
    m_nModelId = modelId;
    m_strParams = openParams;
}

bool GridStandIn::Create(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return false;
    setParent(parent);
    setGeometry(rect);
    show();
    return true;
}

bool GridStandIn::event(QEvent *e)
{
    platform::WindowMessage *m = platform::asWindowMessage(e);
    if (!m || m->message() != WM_DATACHANGE)
        return QWidget::event(e);
    const int code = int(m->wParam);
    // Logged before a refresh clears the reload flag, so the entry shows the flag as the sender
    // had set it.
    received.append({code, m->lParam != 0, m_nReload});
    if (code == MT_REFRESH) {
        const auto *args = CommandArgs(m->lParam);
        if (args && !args->Value.isEmpty())
            takeMasterRecord(args->Value);
        // Cleared by a refresh with or without a record, so a flag set through SetReloadFlag lasts
        // for one refresh.
        m_nReload = 0;
        m->result = 1;
    } else if (HandleCommonCommand(this, code)) {
        m->result = 1;
    }
    return true;
}

void GridStandIn::takeMasterRecord(const QString &dataXml)
{
    DataReplyDocument master;
    // An unreadable reply or one without a row leaves the previous key document in place.
    if (!ReadDataReply(dataXml, &master) || !master.hasRow)
        return;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("Contents"));
    QString pairs = m_strRelation;
    while (!pairs.isEmpty()) {
        const QString pair = PopToken(pairs, QStringLiteral(";"));
        const qsizetype eq = pair.indexOf(u'=');
        // Skips a pair that has no "=" or nothing before it.
        if (eq <= 0)
            continue;
        writer.writeStartElement(QStringLiteral("ITEM"));
        // The relation reads master=detail: "ID=OrderID" writes the master's ID cell under KEY
        // "OrderID".
        writer.writeAttribute(QStringLiteral("KEY"), pair.mid(eq + 1));
        writer.writeCharacters(master.cell(pair.left(eq)));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    m_strKeyParams = text;
}
