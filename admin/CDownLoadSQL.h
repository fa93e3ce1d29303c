#pragma once
// The engine download window: shown at start-up when the program's database files are found but
// no database engine serves them. It opens the engine's installer (downloading it first from the
// address of BaseSet EngineDownload when it is not there yet) or the address itself in the
// browser for a manual download.
#include <QDialog>

class CDownLoadSQL : public QDialog {
    Q_OBJECT
public:
    static inline const QString kAddressKey = QStringLiteral("EngineDownload");

    explicit CDownLoadSQL(QWidget *parent = nullptr);

    int DoModal();
    void OnDownloadInstall();
    void OnManualDownload();
    // "\Assist\Korvex\Korvex.msi" under the program folder.
    static QString InstallerPath();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
