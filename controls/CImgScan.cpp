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
    m_alive = false;
    if (m_scanner)
        m_scanner->Cancel();
    m_worker.Join();
}

bool CImgScan::Start(QWidget *owner)
{
    if (m_started)
        return false;
    m_started = true;
    m_owner = owner;
    m_ImageFile = g_process.ProgramDir + QStringLiteral("/MyScanPic.bmp");
    QFile::remove(m_ImageFile);
    m_scanner = m_factory ? m_factory() : nullptr;
    m_worker.Start([this] { run(); });
    return true;
}

void CImgScan::run()
{
    platform::ImageScanner *scanner = m_scanner.get();
    if (!scanner || !scanner->HasScanner()) {
        showBox(QStringLiteral("未能在您的电脑上找到扫描仪"));
    } else if (scanner->Busy()) {
        // Another scan holds the scanners: this one ends without a word.
    } else if (!scanner->Open()) {
        showBox(QStringLiteral("无法打开扫描仪"));
    } else {
        if (scanner->Scan(m_ImageFile))
            emit ScanCompleted();
        else if (m_alive)
            showBox(QStringLiteral("启动扫描失败"));
        scanner->Close();
    }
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
