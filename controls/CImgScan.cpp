/*
 * Runs one scan on a worker thread and reports back through signals. ScanFor creates the host and
 * connects it before Start; run then works the scanner, gives it up and emits the outcome. The
 * scanner pointer is shared between the worker and the destructor, so it is handed over under
 * m_scannerLock.
 */
#include "controls/CImgScan.h"

#include "foundation/ProcessFacts.h"
#include "platform/InterfaceThread.h"
#include "platform/Prompt.h"
#include "res/Strings.h"

#include <QFile>
#include <QWidget>

CImgScan::CImgScan(ScannerFactory factory, QObject *parent)
    : QObject(parent), m_factory(std::move(factory))
{
}

CImgScan::~CImgScan()
{
    // Cleared first so that a box still waiting for the interface thread is not shown. The lock is
    // released before Join because the worker needs it to give the scanner back; joining while
    // holding it would deadlock.
    m_alive = false;
    {
        std::lock_guard<std::mutex> hold(m_scannerLock);
        if (m_scanner)
            m_scanner->Cancel();
    }
    m_worker.Join();
}

bool CImgScan::Start(QWidget *owner)
{
    if (m_started)
        return false;
    m_started = true;
    m_owner = owner;
    m_ImageFile = g_process.ProgramDir + QStringLiteral("/MyScanPic.bmp");
    // A page left by an earlier scan must not pass for this one's.
    QFile::remove(m_ImageFile);
    m_scanner = m_factory ? m_factory() : nullptr;
    m_worker.Start([this] { run(); });
    return true;
}

void CImgScan::run()
{
    platform::ImageScanner *scanner = m_scanner.get();
    QString failure;
    bool page = false;
    if (!scanner || !scanner->HasScanner()) {
        failure = QStringLiteral("未能在您的电脑上找到扫描仪");
    } else if (scanner->Busy()) {
        // Another scan holds the scanners: this one ends without a word.
    } else if (!scanner->Open()) {
        failure = QStringLiteral("无法打开扫描仪");
    } else {
        page = scanner->Scan(m_ImageFile);
        if (!page)
            failure = QStringLiteral("启动扫描失败");
        scanner->Close();
    }
    // The scanner is given back before anyone hears of the outcome: a scan started as soon as
    // this one's box or page shows finds it free.
    std::unique_ptr<platform::ImageScanner> released;
    {
        std::lock_guard<std::mutex> hold(m_scannerLock);
        released = std::move(m_scanner);
    }
    released.reset();

    // ScanCompleted has to precede Finished, whose handler clears *host: in the other order the
    // page would be dropped. Finished follows every outcome, also the silent busy one.
    if (page)
        emit ScanCompleted();
    else if (!failure.isEmpty())
        showBox(failure);
    emit Finished();
}

void CImgScan::showBox(const QString &text)
{
    platform::CallOnInterfaceThread([&] {
        if (m_alive)
            platform::prompt().messageBox(m_owner.data(), text, res::AFX_IDS_APP_TITLE,
                                          platform::MB_OK);
    });
}

void CImgScan::ScanFor(QWidget *control, QPointer<CImgScan> *host, const ScannerFactory &factory,
                       std::function<void(const QString &imageFile)> onPage)
{
    if (*host)
        return;
    auto *scan = new CImgScan(factory, control);
    *host = scan;
    // The raw host pointer is used as long as control lives, so it must point to storage that
    // lasts as long as control.
    QObject::connect(scan, &CImgScan::ScanCompleted, control, [host, scan, onPage] {
        if (*host == scan)
            onPage(scan->GetImageFile());
    });
    QObject::connect(scan, &CImgScan::Finished, control, [host, scan] {
        if (*host == scan)
            *host = nullptr;
        scan->deleteLater();
    });
    scan->Start(control);
}
