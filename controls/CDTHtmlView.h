#pragma once
// The map of designed windows (control kind 24): a hosted page (Assist/Gps/Ditu.html) on which
// message commands place markers and draw track lines, from a track query, a marker query or
// values given in the message. Values go into the page's texts escaped and into statements as
// SQL literals.
#include "controls/HostedPageView.h"
#include "foundation/SafeLiteral.h"

#include <QString>

#include <functional>

class CGetData;

class CDTHtmlView : public HostedPageView {
    Q_OBJECT
public:
    explicit CDTHtmlView(QWidget *parent = nullptr);

    // The page's marker and line texts, with "?Title", "?Content", "?XY" and "%s" to fill.
    static const QString MarkerTemplate;
    static const QString PolylineTemplate;

    // Creates the window in parent at rect, visible unless hidden, and starts loading the map
    // page; a tile server address from [Gps] TileUrl of system.ini goes with it. False without a
    // parent.
    bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: created shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // Opens the parameter window (model id) modally; the DoModal answer, its result document in
    // *result. Set by the window builder.
    std::function<int(QWidget *owner, int modelId, QString *result)> OpenWindow;

    // Design values besides Name (Str1) and Hidden, loaded from the design record before
    // CreateCtrl.
    QString ParWndID;   // Str2: parameter window, node name "-" id
    QString TrackSql;   // Str3: points of the track; a value once given stays for later line commands
    QString MarkerSql;  // Str4: markers (title, content, coordinates)

protected:
    bool event(QEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void onSocketReturn(int tag, const CGetData *reply);
    LRESULT trackQuery(const QString &pairs);
    LRESULT markFromValues(const QString &pairs);
    LRESULT markerQuery(const QString &pairs);

    // The track's values: those of the line commands and of the parameter window, the first of
    // a name counting.
    NamedValues m_trackValues;
};

// Adds the values of "key=value&key=value" pairs, taken from the front.
void AddValuePairs(NamedValues &values, const QString &pairs);
