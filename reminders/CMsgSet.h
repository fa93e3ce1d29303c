#pragma once
// 短信设置: one text-message rule: the moment, the field holding the numbers (a text column of the
// table, picked from the list or typed) and the message text. The fields come from the table, or
// from the control's statement when it names no table. OK refuses a phone field that is no field
// of the record, and warns about "?name"/"~name" references that name none, before the rule is
// stored.
#include "controls/DataReplyDocument.h"

#include <QDialog>

class QComboBox;
class QPlainTextEdit;

class CMsgSet : public QDialog {
    Q_OBJECT
public:
    // moment: the moment's text ("新增后" ...); the outputs after OK. statement: the control's
    // data source, for its fields when tableName is empty.
    CMsgSet(const QString &tableName, const QString &moment, const QString &phoneField,
            const QString &content, QWidget *parent = nullptr, const QString &statement = QString());
    int DoModal();
    // The moment's code as text ("4" to "7"; empty when none is selected).
    QString MomentCode() const { return m_moment; }
    QString PhoneField() const { return m_phoneField; }
    QString Content() const { return m_content; }
    void OnOK();

    // The moment's text for a stored code; empty for an unknown code.
    static QString MomentText(const QString &code);

private:
    // False, after saying why, when the rule cannot be stored as it stands.
    bool checkRule(const QString &phoneField, const QString &content);

    QComboBox *m_moments = nullptr;
    QComboBox *m_fields = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QString m_source;             // where the fields were read from, as the boxes name it
    bool m_bFieldsKnown = false;  // whether the record's fields could be read
    QStringList m_recordFields;   // every field of the record
    QString m_moment;
    QString m_phoneField;
    QString m_content;
};
