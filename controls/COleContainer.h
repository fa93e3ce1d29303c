#pragma once
// The attached document of designed windows (control kind 10): keeps the record's "file:stored"
// reference to a file of the data service and shows its file name; insert (a file or a scanned
// page) uploads, download writes the file to a chosen place, a double click opens a Temporary
// copy with the desktop's program.
#include "controls/AttachedFiles.h"
#include "controls/CImgScan.h"
#include "foundation/MessageType.h"
#include "platform/WinTypes.h"

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QString>

class CGetData;

class COleContainer : public QLabel {
    Q_OBJECT
public:
    explicit COleContainer(QWidget *parent = nullptr);
    ~COleContainer() override;

    // Creates the window in parent at rect, visible unless hidden; false without a parent.
    virtual bool CreateCtrl(const QRect &rect, QWidget *parent);

    // "file:stored"; empty unless both are set.
    QString GetValue() const;
    // Takes the value, an empty one included; no request.
    void SetValue(const QString &value);

    // Design values, loaded from the design record before CreateCtrl.
    QString Name;  // Str1
    int Role = 0;  // Int5: 0 submit, 1 display only
    int Hidden = 0; // Ext1

    // Collaborators: the desktop's opener of a local file and the scanner.
    FileOpener OpenFile = OpenWithDesktop;
    CImgScan::ScannerFactory MakeScanner = platform::NewSaneScanner;

    QString FileName() const { return m_strFileName; }
    QString StoredName() const { return m_strStoredName; }
    // The menu commands (menu 221).
    void OnCommand(int command);
    // The double click: a Temporary copy opened with the desktop's program.
    void OpenDocument();

protected:
    bool event(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    LRESULT onDataChange(int code, LPARAM lParam);
    void onSocketReturn(int tag, const CGetData *reply);
    void insertFile();
    void download();
    void scan();
    void showFileName();

    QString m_strFileName;
    QString m_strStoredName;
    // The copy an open writes: the answer opens it, whatever the answer names.
    QString m_strPendingOpen;
    QPointer<CImgScan> m_pScanner;
};
