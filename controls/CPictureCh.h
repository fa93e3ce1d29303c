#pragma once
// The picture of designed windows (control kind 9): shows the picture of the record's
// "file:stored" value, downloaded from the data service into a Temporary copy that is deleted once
// loaded; inserts (a file or a scanned page) upload the picture and take the stored name the
// service answers. Zoom by menu or by dragging, save as, open with the desktop's viewer.
#include "controls/AttachedFiles.h"
#include "controls/CImgScan.h"
#include "controls/CPictureHelper.h"
#include "foundation/MessageType.h"
#include "platform/WinTypes.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class CGetData;

class CPictureCh : public QFrame {
    Q_OBJECT
public:
    explicit CPictureCh(QWidget *parent = nullptr);
    ~CPictureCh() override;

    // Creates the frame in parent at rect, visible unless hidden; false without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);
    // Designer only: created shown even when the hidden flag is set.
    bool CreateVisible(QWidget *parent, const QRect &rect);

    // "file:stored"; empty unless both are set.
    QString GetValue() const;
    // Drops the picture and takes the value; a stored name starts its download.
    void SetValue(const QString &value);

    // Design values, loaded from the design record before CreateCtrl.
    QString Name;        // Str1
    int Role = 0;        // Int5: 0 submit, 1 display only
    int Hidden = 0;      // Ext1
    int KeepAspect = 1;  // Ext2: 1 the picture keeps its proportions, 0 it fills the window

    // Collaborators: the desktop's opener of a local file and the scanner.
    FileOpener OpenFile = OpenWithDesktop;
    CImgScan::ScannerFactory MakeScanner = platform::NewSaneScanner;

    const CPictureHelper &Picture() const { return m_Picture; }
    int Zoom() const { return m_nZoom; }
    QString FileName() const { return m_strFileName; }
    QString StoredName() const { return m_strStoredName; }
    // The menu commands (menu 217).
    void OnCommand(int command);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void onSocketReturn(int tag, const CGetData *reply);
    void insertPicture();
    void deletePicture();
    void zoomIn();
    void zoomOut();
    void saveAs();
    void openCopy();
    void scan();
    // The picture's rectangle in the control for the zoom and the proportions setting.
    QRect pictureRect() const;

    CPictureHelper m_Picture;
    int m_nZoom = 0;
    QPoint m_DragStart;
    bool m_bDragging = false;
    QString m_strFileName;
    QString m_strStoredName;
    // The copy a download writes, and the file an upload sends: the answers are read from them.
    // The copies asked for, oldest first: replies come in the order asked, and only the last
    // one asked (the value shown now) is shown.
    QStringList m_strPendingDownloads;
    QString m_strPendingUpload;
    QPointer<CImgScan> m_pScanner;
};
