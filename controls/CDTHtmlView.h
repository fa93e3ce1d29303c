#pragma once
// The map of designed windows (control kind 24): its queries, drawn as a plain placeholder (no web engine).
#include "controls/PlainControl.h"

#include <QString>

class CDTHtmlView : public PlainControl {
    Q_OBJECT
public:
    explicit CDTHtmlView(QWidget *parent = nullptr);

    // Design values besides Name (Str1) and Hidden, loaded from the design record before
    // CreateCtrl.
    QString ParWndID;   // Str2: parameter window, node name "-" id
    QString TrackSql;   // Str3: points of the track
    QString MarkerSql;  // Str4: markers (title, content, coordinates)
};
