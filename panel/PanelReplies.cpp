// Distribution of the replies of a panel's own asynchronous requests.
#include "panel/PanelEngine.h"

#include "controls/DataReplyDocument.h"
#include "controls/SaveTexts.h"
#include "data/CGetData.h"
#include "data/ReplyStatus.h"
#include "platform/Prompt.h"
#include "platform/TextConvert.h"
#include "res/Strings.h"
#include "foundation/MessageType.h"
#include "foundation/NumberText.h"
#include "foundation/Session.h"
#include "foundation/WindowMessages.h"
#include "foundation/XmlItems.h"
#include "foundation/ProcessFacts.h"

namespace {

// Single, double, currency and numeric fields are shown with the configured precision.
bool isDecimalType(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 131;
}

void notice(QWidget *owner, const QString &text)
{
    platform::prompt().messageBox(owner, text, res::AFX_IDS_APP_TITLE, platform::MB_OK);
}

} // namespace

LRESULT PanelEngine::OnWindowDataResult(WPARAM tag, LPARAM lParam)
{
    const auto *reply = reinterpret_cast<const CGetData *>(lParam);
    if (!reply)
        return 0;
    QPointer<QWidget> alive = window();
    // Values from a save or delete reply: into the controls and the field list.
    const auto takeValues = [&]() {
        QList<XmlItem> items;
        ReadXmlItems(reply->TotalsXml, &items);
        for (const XmlItem &item : items) {
            const QString key = item.attribute(QStringLiteral("KEY"));
            SetControlValue(key, item.text, Qt::CaseInsensitive);
            if (!alive)
                return;
            rememberField(key, item.text);
            if (!alive)
                return;
            for (NameValueItem &field : FieldList) {
                if (field.Name.compare(key, Qt::CaseInsensitive) == 0) {
                    field.Value = item.text;
                    break;
                }
            }
        }
    };

    switch (int(tag)) {
    case RT_DATA: {
        if (reply->Status == 1) {
            DataReplyDocument doc;
            if (ReadDataReply(reply->DataXml, &doc)) {
                if (doc.hasField) {
                    FieldList.clear();
                    for (const DataReplyColumn &col : doc.columns)
                        FieldList.append({col.name, col.type, col.attr, QString()});
                }
                if (doc.hasRow) {
                    // Another record: what its controls were given is told anew.
                    m_given.Clear();
                    const QList<NameValueItem> fields = FieldList;
                    for (int i = 0; i < fields.size(); ++i) {
                        bool found = false;
                        const QString value = doc.cell(fields[i].Name, &found);
                        if (!found)
                            continue;
                        // The control shows a number with the configured decimals (a NULL one
                        // empty); the field list keeps the stored value, which the record's key
                        // is made of.
                        SetControlValue(fields[i].Name,
                                        isDecimalType(fields[i].First)
                                            ? FormatDecimalText(value, g_process.SoftPrecision)
                                            : value,
                                        Qt::CaseInsensitive);
                        if (!alive)
                            return 0;
                        // A save hands back the stored value unless the user changes it.
                        rememberField(fields[i].Name, value);
                        if (!alive)
                            return 0;
                        if (i < FieldList.size() && FieldList[i].Name == fields[i].Name)
                            FieldList[i].Value = value;
                    }
                }
                const QStringList details = DetailBinding.split(u';', Qt::SkipEmptyParts);
                for (const QString &name : details) {
                    MessageArgs args;
                    args.Target = name;
                    args.Value = reply->DataXml;
                    args.Sender = window();
                    SendMessage(window(), WM_SENDTOWND, MT_REFRESH, LPARAM(&args));
                    if (!alive)
                        return 0;
                }
            }
            if (!reply->TotalsXml.isEmpty()) {
                MessageArgs args;
                args.Value = reply->TotalsXml;
                SendMessage(window(), WM_DATACHANGE, MT_SET_VALUE, LPARAM(&args));
                if (!alive)
                    return 0;
            }
        } else if (reply->Status == 0 && !reply->Message.isEmpty()) {
            notice(window(), reply->Message);
        }
        applyPresetDocument();
        if (alive)
            RunFieldCalculations();
        break;
    }
    case RT_DELETE:
        if (reply->Status == 1) {
            ClearRecordControls();
            takeValues();
            if (alive)
                notice(window(), QStringLiteral("删除成功"));
        } else if (reply->OutcomeUnknown) {
            notice(window(), OutcomeUnknownText(reply->Message));
        } else {
            notice(window(), QStringLiteral("删除失败"));
        }
        break;
    case RT_SAVE:
        if (reply->Status == 1) {
            takeValues();
            if (alive)
                takeNewKey(reply->DataXml);
            if (alive)
                rememberSaved();
            if (alive)
                notice(window(), QStringLiteral("保存成功"));
        } else if (reply->OutcomeUnknown) {
            // The server may have stored it: the typed values stay for the user to compare.
            notice(window(), OutcomeUnknownText(reply->Message));
        } else {
            // What was not saved and why: the service's reason (none for a lost connection).
            notice(window(), SaveFailureText(reply->Message));
        }
        break;
    case RT_SMS:
        if (reply->Status == 1)
            notice(window(), QStringLiteral("短信已经推送到发送平台"));
        else if (reply->OutcomeUnknown)
            notice(window(), OutcomeUnknownText(reply->Message));
        break;
    case RT_WORD:
        FillWordTemplates(*reply);
        break;
    default:
        break;
    }
    return 0;
}

void PanelEngine::takeNewKey(const QString &storedRow)
{
    // After an insert the field list holds no key yet; the stored row of the reply gives it, so
    // that the next save updates the new record instead of inserting it again.
    DataReplyDocument row;
    if (!ReadDataReply(storedRow, &row) || !row.hasRow)
        return;
    QPointer<QWidget> alive = window();
    const QStringList keys = KeyFields.split(u';', Qt::SkipEmptyParts);
    for (const QString &key : keys) {
        // Result documents may spell the column otherwise (PostgreSQL folds names).
        bool found = false;
        const QString value = CellText(row.firstRow, key, &found, Qt::CaseInsensitive);
        if (!found)
            continue;
        for (NameValueItem &field : FieldList) {
            if (field.Name.compare(key, Qt::CaseInsensitive) != 0 || !field.Value.isEmpty())
                continue;
            field.Value = value;
            SetControlValue(field.Name, value, Qt::CaseInsensitive);
            if (!alive)
                return;
            rememberField(field.Name, value);
            break;
        }
    }
}
