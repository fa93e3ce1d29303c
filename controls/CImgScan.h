#pragma once
// The scanner host of the picture and attached-document controls: runs one scan on a worker
// thread (find a scanner, open it, scan a page into "MyScanPic.bmp" of the program folder, close
// it) and tells its control on the interface thread when the page is written and when the scan
// has ended. Its boxes are shown on the interface thread, owned by the control.
#include "platform/WorkerThreads.h"
#include "platform/gui/ImageScanner.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QWidget;

class CImgScan : public QObject {
    Q_OBJECT
public:
    using ScannerFactory = std::function<std::unique_ptr<platform::ImageScanner>()>;

    explicit CImgScan(ScannerFactory factory, QObject *parent = nullptr);
    // Cancels a running scan and waits for its worker.
    ~CImgScan() override;

    // Starts the scan; owner owns the boxes. False when a scan of this host already ran.
    bool Start(QWidget *owner);
    // The file the page is written to.
    QString GetImageFile() const { return m_ImageFile; }

    // A scan command of a control: a new host, kept in *host (owned by the control) until the
    // scan ends; onPage gets the written page's file while the host is still the control's. Nothing
    // while *host holds a running scan.
    static void ScanFor(QWidget *control, QPointer<CImgScan> *host, const ScannerFactory &factory,
                        std::function<void(const QString &imageFile)> onPage);

signals:
    // The page has been written to GetImageFile().
    void ScanCompleted();
    // The scan has ended, with a page or without.
    void Finished();

private:
    void run();
    void showBox(const QString &text);

    ScannerFactory m_factory;
    // Given back by the worker as soon as the scan is over; guarded for Cancel from the
    // destructor.
    std::mutex m_scannerLock;
    std::unique_ptr<platform::ImageScanner> m_scanner;
    QPointer<QWidget> m_owner;
    QString m_ImageFile;
    std::atomic<bool> m_alive{true};
    bool m_started = false;
    platform::WorkerThreads m_worker;
};
