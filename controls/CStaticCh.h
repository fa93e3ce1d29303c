#pragma once
// The label of designed windows (control kind 1): a static text showing a caption or a value,
// optionally bound to a statement that fetches one value. Numbers with one decimal point are shown
// with the configured precision; the background is transparent and the text takes the font's
// colour.
#include "data/CSerialFont.h"
#include "platform/WinTypes.h"

#include <QLabel>
#include <QString>

class CGetData;

class CStaticCh : public QLabel {
    Q_OBJECT
public:
    explicit CStaticCh(QWidget *parent = nullptr);

    // Creates the window in parent at rect (parent client coordinates); loads the value at once
    // when the data source statement holds no "?". False only when there is no parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // The window text.
    QString GetValue() const;
    // Shows a value: the caption for an empty value, a shown number formatted, then runs the
    // message list. A number wider than the label widens it to its text (a count or a total is
    // never cut), the controls after it on its row moving right by as much.
    void SetValueText(const QString &value);

    void SetCaptionFont(const CSerialFont &font, int colour);
    // Shows the frame, horizontal alignment and end ellipsis of the members at once (the property
    // dialog's 应用): a horizontal alignment other than 0, 1 or 2 leaves the shown one, and the
    // vertical alignment stays as the label was created.
    void ApplyDesignStyle();
    void SetCaptionLogFont(const LOGFONTW &logFont, int colour);

    // Design values, loaded by the window builder before CreateCtrl.
    CSerialFont m_Font;
    int m_nPage = 0;                        // Int5: page or order number (navigation panels)
    QString m_strName;                      // Str1
    QString m_strCaption = QStringLiteral("静态框"); // Str2
    QString m_strSql;                       // Str3: data source statement
    QString m_strMessages;                  // Str5: message list
    int m_nAppearance = 0;                  // Int6: 0 flat, 1 sunken
    int ControlRole = 0;                    // Int7: 0 display only, 1 submit
    int m_nAlign = 1;                       // Int8: 0 left, 1 centre, 2 right
    int m_nMultiLine = 0;                   // Ext1: kept, does not change the window
    int m_nEllipsis = 0;                    // Ext2: cut long text with an ellipsis
    int m_nVAlign = 0;                      // Ext3: 0 centred vertically, 1 top
    int m_nHidden = 0;                      // Ext4
    int SaveFirst = 0;                      // Ext5, design only
    int m_nControlId = 0;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void onSocketReturn(int tag, const CGetData *reply);
    void onInitData(const QString *document);
    // Runs the data source statement synchronously (creation and MT_REFRESH).
    void loadValue();
    // Shows the value of the first column of the first row of a query reply.
    void showReplyValue(const CGetData &reply);
    void applyStyle();
    // Widens the label to a shown number that does not fit it, moving the controls after it on
    // its row.
    void fitNumber();

    QString m_strShown;
};
