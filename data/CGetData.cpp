/*
 * Copies, archives and creates reply records. Copying and archiving each name the fields by hand,
 * so a new field must be added to both where it applies. New replies take their date from a text
 * cached per thread.
 */
#include "data/CGetData.h"

#include "data/CArchive.h"

#include <QDate>
#include <QDateTime>

const CRuntimeClass CGetData::classCGetData = {"CGetData", 1, [] () -> CObject * { return new CGetData; }};

// Buffers starts empty here, so the appending assignment keeps each buffer at its source index.
CGetData::CGetData(const CGetData &other)
    : CObject(other)
{
    *this = other;
}

CGetData &CGetData::operator=(const CGetData &other)
{
    // Without this check the loop below would append to the very vector it walks.
    if (this == &other)
        return *this;
    Token = other.Token;
    Status = other.Status;
    Message = other.Message;
    TotalsXml = other.TotalsXml;
    DataXml = other.DataXml;
    Text4 = other.Text4;
    PageIndex = other.PageIndex;
    PageCount = other.PageCount;
    RecordCount = other.RecordCount;
    FileName = other.FileName;
    ServerDate = other.ServerDate;
    Text10 = other.Text10;
    Notice = other.Notice;
    Reserved2 = other.Reserved2;
    Reserved3 = other.Reserved3;
    OutcomeUnknown = other.OutcomeUnknown;
    // Both records share one page, which is const.
    Rows = other.Rows;
    Buffers.reserve(Buffers.size() + other.Buffers.size());
    // A null entry becomes an empty buffer, so later ones keep their relative places.
    for (const auto &buffer : other.Buffers)
        Buffers.push_back(std::make_unique<CBuffer>(buffer ? buffer->Data : QByteArray()));
    return *this;
}

void CGetData::Serialize(CArchive &ar)
{
    // The order here is the archived layout.
    ar.Exchange(Token, Status, Message, TotalsXml, DataXml, Text4, PageIndex, PageCount,
                RecordCount, FileName, ServerDate, Text10, Notice, Reserved2, Reserved3);
    ar.ExchangeObjectArray(Buffers);
}

QString ServerDateText()
{
    // A local date changes only at a local midnight, which falls on a whole minute: the text is
    // made once a minute, as reading the local clock reads the time-zone file again each time.
    thread_local qint64 madeInMinute = -1;
    thread_local QString text;
    const qint64 minute = QDateTime::currentMSecsSinceEpoch() / 60000;
    // The initial -1 matches no current minute, so a thread's first call builds the text.
    if (minute != madeInMinute) {
        text = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        madeInMinute = minute;
    }
    return text;
}

std::unique_ptr<CGetData> MakeServerReply(int status, const QString &message)
{
    auto reply = std::make_unique<CGetData>();
    reply->Status = status;
    reply->Message = message;
    reply->ServerDate = ServerDateText();
    return reply;
}
