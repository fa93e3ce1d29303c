/*
 * Keeps a two-part reference to a stored file, the shown name and the stored name, and shows the
 * first as the label's text. Menu commands and window messages lead to posted requests whose
 * results are used only in onSocketReturn. There the tag tells an upload, which replaces both
 * names, from an open, which starts the desktop's program or drops the local copy.
 * m_strPendingOpen carries that copy's path from the request to the answer.
 */
#include "controls/COleContainer.h"

#include "controls/ControlContract.h"
#include "data/CGetData.h"
#include "data/CSerialFont.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "res/Strings.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <utility>

namespace {

constexpr int kInsertDocument = 32912;
constexpr int kDeleteDocument = 32913;
constexpr int kDownloadDocument = 32914;
constexpr int kScanDocument = 32934;

} // namespace

COleContainer::COleContainer(QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFont(FontFromSerialFont(CSerialFont()));
}

COleContainer::~COleContainer()
{
    // The handler passed to ScanFor captures this control, so the scanner must not outlive it. The
    // QPointer is null once the scanner is gone, and deleting null does nothing.
    delete m_pScanner.data();
}

bool COleContainer::CreateCtrl(const QRect &rect, QWidget *parent)
{
    int id = 0;
    if (!PlaceControl(this, parent, rect, &id))
        return false;
    setVisible(Hidden != 1);
    return true;
}

QString COleContainer::GetValue() const
{
    return AttachedValue(m_strFileName, m_strStoredName);
}

void COleContainer::SetValue(const QString &value)
{
    SplitAttachedValue(value, &m_strFileName, &m_strStoredName);
    showFileName();
}

void COleContainer::showFileName()
{
    setText(m_strFileName);
}

bool COleContainer::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &COleContainer::onDataChange,
                                  &COleContainer::onSocketReturn)
        || QLabel::event(e);
}

LRESULT COleContainer::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleValueCommand(*this, code, args))
        return 1;
    switch (code) {
    case MT_OLE_PROBE:
        return 1;
    case MT_FILE_TRANSFER:
        // Value is the local path and Param the file name, the same pair insertFile passes. The 0
        // says nothing about the upload, whose result comes to onSocketReturn.
        if (args && !args->Value.isEmpty())
            PostUploadFile(this, args->Value, args->Param);
        return 0;
    default:
        return 0;
    }
}

void COleContainer::onSocketReturn(int tag, const CGetData *reply)
{
    if (!reply)
        return;
    if (reply->Status == 0 && !reply->Message.isEmpty())
        platform::prompt().messageBox(this, reply->Message, res::AFX_IDS_APP_TITLE, platform::MB_OK);
    if (tag == kUploadTag && reply->Status == 1) {
        m_strFileName = reply->DataXml;
        m_strStoredName = reply->FileName;
        showFileName();
    } else if (tag == kOpenTag) {
        // The path is taken and cleared before use, so one answer opens or deletes the copy and a
        // later one finds nothing to act on. A failed download must not leave its copy in
        // Temporary.
        const QString copy = m_strPendingOpen;
        m_strPendingOpen.clear();
        if (reply->Status == 1 && !copy.isEmpty())
            OpenLocalFile(this, copy, OpenFile);
        else if (!copy.isEmpty())
            QFile::remove(copy);
    }
}

void COleContainer::OnCommand(int command)
{
    switch (command) {
    case kInsertDocument: insertFile(); break;
    case kDeleteDocument: SetValue(QString()); break;
    case kDownloadDocument: download(); break;
    case kScanDocument: scan(); break;
    default: break;
    }
}

void COleContainer::insertFile()
{
    const QString path =
        platform::prompt().openFileName(this, QString(), QString(), QStringLiteral("All Files (*)"));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    PostUploadFile(this, path, QFileInfo(path).fileName());
}

void COleContainer::download()
{
    if (m_strFileName.isEmpty())
        return;
    const QString path = platform::prompt().saveFileName(this, QString(), m_strFileName.left(260),
                                                         QStringLiteral("All Files (*)"));
    // An answer tagged kDownloadTag has no branch of its own in onSocketReturn: a failure message
    // is shown, success is silent.
    if (!path.isEmpty())
        PostDownloadFile(this, m_strStoredName, path, kDownloadTag);
}

void COleContainer::OpenDocument()
{
    if (m_strFileName.isEmpty())
        return;
    // The copy stays in Temporary for the program that shows it.
    m_strPendingOpen = NewTemporaryCopy(m_strFileName);
    if (!m_strPendingOpen.isEmpty())
        PostDownloadFile(this, m_strStoredName, m_strPendingOpen, kOpenTag);
}

void COleContainer::scan()
{
    // jpeg is dropped after the call because this control shows only a name; CPictureCh keeps the
    // same path to load the picture from.
    CImgScan::ScanFor(this, &m_pScanner, MakeScanner, [this](const QString &imageFile) {
        QString jpeg;
        UploadScannedPage(this, imageFile, &jpeg);
    });
}

void COleContainer::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const std::pair<int, const char16_t *> items[] = {
        {kInsertDocument, u"插入"},
        {kDeleteDocument, u"删除"},
        {kDownloadDocument, u"下载"},
        {kScanDocument, u"使用扫描仪"},
    };
    for (const auto &[command, text] : items)
        menu.addAction(QString::fromUtf16(text))->setData(command);
    if (QAction *chosen = platform::prompt().execMenu(&menu, event->globalPos()))
        OnCommand(chosen->data().toInt());
}

void COleContainer::mouseDoubleClickEvent(QMouseEvent *)
{
    OpenDocument();
}
