#pragma once
// 短信设置: one text-message rule: the moment, the field holding the numbers (a text column of the
// table, picked from the list) and the message text.
#include <QDialog>

class QComboBox;
class QPlainTextEdit;

class CMsgSet : public QDialog {
    Q_OBJECT
public:
    // moment: the moment's text ("新增后" ...); the outputs after OK.
    CMsgSet(const QString &tableName, const QString &moment, const QString &phoneField,
            const QString &content, QWidget *parent = nullptr);
    int DoModal();
    // The moment's code as text ("4" to "7"; empty when none is selected).
    QString MomentCode() const { return m_moment; }
    QString PhoneField() const { return m_phoneField; }
    QString Content() const { return m_content; }
    void OnOK();

    // The moment's text for a stored code; empty for an unknown code.
    static QString MomentText(const QString &code);

private:
    QComboBox *m_moments = nullptr;
    QComboBox *m_fields = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QString m_moment;
    QString m_phoneField;
    QString m_content;
};
