#pragma once
// The map of designed windows (control kind 24): its queries, drawn as a plain placeholder (no web engine).
#include <QString>
#include <QWidget>

class CDTHtmlView : public QWidget {
    Q_OBJECT
public:
    explicit CDTHtmlView(QWidget *parent = nullptr);

    // Creates the window in parent at rect, visible unless hidden; false without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: creates the window shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // Design values, loaded from the design record before CreateCtrl.
    QString Name;       // Str1
    QString ParWndID;   // Str2: parameter window, node name "-" id
    QString TrackSql;   // Str3: points of the track
    QString MarkerSql;  // Str4: markers (title, content, coordinates)
    int Hidden = 0;     // Ext1

protected:
    void paintEvent(QPaintEvent *event) override;
};
