#pragma once
// The HTML view of designed windows (control kind 26): its page and message list, drawn as a
// plain placeholder that names the page (no web engine).
#include "controls/PlainControl.h"

#include <QString>

class CObjectHtml : public PlainControl {
    Q_OBJECT
public:
    explicit CObjectHtml(QWidget *parent = nullptr);

    // Design values besides Name (Str1), loaded from the design record before CreateCtrl; the
    // hidden flag is not stored for this kind.
    QString HtmlFile;      // Str2: web address, path below the program folder or absolute path
    QString MessageQueue;  // Str3
    int ScrollBars = 1;    // Ext1

protected:
    QString Note() const override { return HtmlFile; }
};
