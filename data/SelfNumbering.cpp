#include "data/SelfNumbering.h"

#include "data/CADORecordset.h"
#include "data/CLocalDataService.h"
#include "data/CSendData.h"
#include "data/ContentsParams.h"
#include "platform/db/AdoTypes.h"

bool ApplySelfNumbering(CLocalDataService &service, CADORecordset &recordset,
                        const CSendData &request, QString *number)
{
    if (request.AutoField.isEmpty() || request.AutoRule.isEmpty())
        return true;
    QString rule = request.AutoRule;
    FillParamsFromContents(rule, request.Contents);
    CADORecordset numbering(&service.Connection());
    if (!numbering.OpenQuery(rule) || !numbering.IsOpen() || numbering.IsEOF())
        return false;
    const QString value = numbering.GetFieldTextAt(0, 6, 1);
    if (!adodb::IsTextType(recordset.GetFieldType(request.AutoField)))
        return false;
    if (!recordset.SetFieldString(request.AutoField, value))
        return false;
    *number = value;
    return true;
}
