#pragma once
// The HTML view of designed windows (control kind 26): its page and message list, drawn as a
// plain placeholder that names the page (no web engine).
#include <QString>
#include <QWidget>

class CObjectHtml : public QWidget {
    Q_OBJECT
public:
    explicit CObjectHtml(QWidget *parent = nullptr);

    // Creates the window in parent at rect, visible unless hidden; false without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);

    // Design values, loaded from the design record before CreateCtrl.
    QString Name;          // Str1
    QString HtmlFile;      // Str2: web address, path below the program folder or absolute path
    QString MessageQueue;  // Str3
    int ScrollBars = 1;    // Ext1
    int Hidden = 0;        // not stored

protected:
    void paintEvent(QPaintEvent *event) override;
};
