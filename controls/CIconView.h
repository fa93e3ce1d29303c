#pragma once
// The icon table of designed windows (control kind 25): every row of a query as one image tile,
// laid out left to right in rows over an optional background picture, with icons chosen by rules,
// paging, filters, a refresh timer and, for designers, tile positions stored back into the source
// table (the arrangement scheme).
#include "controls/CPictureHelper.h"
#include "controls/DataReplyDocument.h"
#include "platform/WinTypes.h"
#include "foundation/MessageType.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QTimer>

#include <functional>

class CGetData;
class CSendData;
class CImgButton;
class QMenu;

class CIconView : public QScrollArea {
    Q_OBJECT
public:
    // Menu commands of the arrangement scheme.
    enum {
        ID_SAVE_SCHEME = 32921,
        ID_CLEAR_SCHEME = 32922,
        ID_LEAVE_DESIGN = 32924,
        ID_ENTER_DESIGN = 32925,
        ID_CHANGE_BACKGROUND = 32926,
    };
    static constexpr int kRefreshTimerId = 156;

    explicit CIconView(QWidget *parent = nullptr);
    ~CIconView() override;

    // A new view as a visible bordered child of parent at rect; null without a parent.
    static CIconView *CreateIconView(const QRect &rect, QWidget *parent);

    // (Re)loads the tiles: background, refresh timer, parameters, then the posted query.
    void RequestData();
    // The arrangement menus' commands.
    void OnMenuCommand(int id);
    // The menu the view's background offers now (403 in design mode, 404 to enter it); null when
    // none. The caller owns it; each action's data is its command id.
    QMenu *BuildMenu();

    // The rule's icon file for a row's cells; empty when no rule matches.
    QString IconFileFor(const QList<DataReplyCell> &cells) const;
    // The key text of a tile for the scheme: its key fields' values as a key-value list.
    QString TileKeyText(const CImgButton *tile) const;

    const QList<CImgButton *> &Tiles() const { return m_Tiles; }
    QStringList IconCacheNames() const;
    QWidget *Canvas() const { return m_pCanvas; }
    bool InDesignMode() const { return m_bDesign; }
    int CurrentPage() const { return m_nCurPage; }
    int PageCount() const { return m_nPageCount; }
    const CPictureHelper &Picture() const { return m_Picture; }
    const QTimer &RefreshTimer() const { return m_Timer; }

    // Opens a designed window modally; IDOK with its collected values in *values. Set by the
    // window builder.
    std::function<int(QWidget *owner, int modelId, QString *values)> OpenWindow;
    // The advanced filter dialog over a field list; true on OK with its condition.
    std::function<bool(QWidget *owner, const QString &fields, QString *condition)> RunAdvancedFilter;

    // Design values, loaded by the window builder after creation.
    QString Name;            // Str1
    QString Sql;             // Str2
    QString IconRules;       // Str3
    QString MessageQueue;    // Str4: run when a tile is pressed
    QString MenuItems;       // Str5: a tile's right-click menu
    QString BackPicture;     // Str6: file under Res
    QString InfoTip;         // Str7
    QString TitleField;      // Str8
    QString IconSize = QStringLiteral("32*32"); // Str9
    QString PositionField;   // Str10
    QString TableName;       // Str11
    QString KeyFields;       // Str12
    QString ParamWindow;     // Str13: window name, "-", model id
    QString DefaultParams;   // Str14: name=value pairs joined by "&"
    QString RecordCountCtrl; // Str15
    QString PageCountCtrl;   // Str16
    QString PageIndexCtrl;   // Str17
    int RefreshSeconds = 0;  // Int5
    int TileWidth = 70;      // Int6
    int TileHeight = 70;     // Int7
    int SpaceX = 10;         // Int8
    int SpaceY = 10;         // Int9
    int ParamSource = 0;     // Int10: 0 parameter window or defaults, 1 the panel's controls
    int PageSize = 0;        // Int11
    int Layout = 0;          // Ext1: the arrangement menus are offered
    int Hidden = 0;          // Ext2
    int ModelId = -1;        // the window holding the view

protected:
    bool event(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void onSocketRet(int tag, const CGetData *reply);
    void clearTiles();
    void loadBackground();
    void restartTimer();
    // Fills the working query's parameters from the view's source; on Incomplete the warning
    // has been shown, on Cancelled the panel has been asked to close.
    enum class ParamFill { Complete, Incomplete, Cancelled };
    ParamFill fillWorkParameters();
    void setTileIcon(CImgButton *tile, const QString &file, int size);
    int fuzzyFilter(const MessageArgs &args);
    int advancedFilter();
    int gotoPage(const QString &control);
    int turnTo(int page);
    void sendPageInfo(const CGetData &reply);
    // Stores the tiles' positions by their keys (REQ_SAVE_LIST); clear stores empty ones and
    // lays the tiles out again.
    void saveScheme(bool clear = false);
    void clearScheme();
    // Why the scheme cannot be stored (no table, no key column, a key column the query lacks); empty
    // when it can.
    QString schemeKeyGap() const;
    void changeBackground();
    void setDesignMode(bool on);

    struct CachedIcon {
        QImage icon;
        QString name;
    };

    QWidget *m_pCanvas = nullptr;
    QString m_strWorkSql;
    QString m_strWorkValues; // the values of its "?name" parameters (Contents)
    QString m_strFilter;
    int m_nCurPage = 0;
    int m_nPageCount = 0;
    QList<DataReplyColumn> m_Columns;
    QList<CImgButton *> m_Tiles;
    QList<CachedIcon> m_IconCache;
    int m_nRowTop = 0;
    bool m_bDesign = false;
    bool m_bAsking = false; // a parameter window or the parameter warning is open
    CPictureHelper m_Picture;
    QTimer m_Timer;
};
