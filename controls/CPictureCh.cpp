/*
 * Shows one picture of a record, held in m_Picture, and keeps the two names that make up its
 * value. SetValue asks for the stored file, and onSocketReturn loads and deletes the local copy;
 * inserting or scanning uploads a local file, which is loaded from m_strPendingUpload once the
 * upload is accepted. Downloads are matched to answers by their order in m_strPendingDownloads, so
 * each download answer must take one entry. Menu, window messages and mouse change m_nZoom, which
 * pictureRect turns into the drawing area.
 */
#include "controls/CPictureCh.h"

#include "controls/ControlContract.h"
#include "data/CGetData.h"
#include "platform/Messages.h"
#include "platform/Prompt.h"
#include "res/Strings.h"
#include "shell/PictureUtils.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace {

constexpr int kInsertPicture = 32902;
constexpr int kDeletePicture = 32904;
constexpr int kZoomIn = 33266;
constexpr int kZoomOut = 33267;
constexpr int kSavePictureAs = 32882;
constexpr int kScanPicture = 32935;
// Below this width (with the zoom on both sides) the picture is not made smaller.
constexpr int kSmallestWidth = 70;

} // namespace

CPictureCh::CPictureCh(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

CPictureCh::~CPictureCh()
{
    delete m_pScanner.data();
}

bool CPictureCh::CreateCtrl(const QRect &rect, QWidget *parent)
{
    int id = 0;
    if (!PlaceControl(this, parent, rect, &id))
        return false;
    setVisible(Hidden != 1);
    return true;
}

bool CPictureCh::CreateVisible(QWidget *parent, const QRect &rect)
{
    return CreateShown(*this, Hidden, parent, rect);
}

QString CPictureCh::GetValue() const
{
    return AttachedValue(m_strFileName, m_strStoredName);
}

// The old picture goes at once and the control stays blank until the answer comes. Without a
// stored name nothing is requested, which is how an empty value empties the control.
void CPictureCh::SetValue(const QString &value)
{
    m_Picture.FreePicture();
    SplitAttachedValue(value, &m_strFileName, &m_strStoredName);
    update();
    if (m_strStoredName.isEmpty())
        return;
    const QString copy = NewTemporaryCopy(m_strFileName);
    if (copy.isEmpty())
        return;
    // Appended before the request, since onSocketReturn takes the first path of the list for each
    // download answer.
    m_strPendingDownloads.append(copy);
    PostDownloadFile(this, m_strStoredName, copy, kDownloadTag);
}

bool CPictureCh::event(QEvent *e)
{
    return DispatchControlMessage(this, e, &CPictureCh::onDataChange, &CPictureCh::onSocketReturn)
        || QFrame::event(e);
}

LRESULT CPictureCh::onDataChange(int code, LPARAM lParam)
{
    MessageArgs *args = CommandArgs(lParam);
    if (HandleCommonCommand(this, code))
        return 1;
    switch (code) {
    case MT_REFRESH:
        return 1;
    case MT_SET_VALUE:
        // An empty value empties the control: a new record or one without a picture shows none.
        if (!args)
            return 0;
        SetValue(args->Value);
        return 1;
    case MT_GET_VALUE:
        return Answer(args, GetValue());
    case MT_FILE_TRANSFER:
        if (args && !args->Value.isEmpty()) {
            // Kept because the picture is loaded from this local file, not downloaded again, once
            // the upload is accepted.
            m_strPendingUpload = args->Value;
            PostUploadFile(this, args->Value, args->Param);
        }
        return 0;
    case MT_INSERT_PICTURE: OnCommand(kInsertPicture); return 0;
    case MT_DELETE_PICTURE: OnCommand(kDeletePicture); return 0;
    case MT_ZOOM_IN: OnCommand(kZoomIn); return 0;
    case MT_ZOOM_OUT: OnCommand(kZoomOut); return 0;
    case MT_SAVE_PICTURE_AS: OnCommand(kSavePictureAs); return 0;
    default:
        return 0;
    }
}

void CPictureCh::onSocketReturn(int tag, const CGetData *reply)
{
    if (!reply)
        return;
    if (reply->Status == 0 && !reply->Message.isEmpty())
        platform::prompt().messageBox(this, reply->Message, res::AFX_IDS_APP_TITLE, platform::MB_OK);
    if (tag == kDownloadTag) {
        // The copy this control asked for is read and deleted, whatever the answer names.
        const QString copy = m_strPendingDownloads.isEmpty() ? QString() : m_strPendingDownloads.takeFirst();
        // A picture asked for before the value changed again (another record, an add) is not shown.
        const bool current = !copy.isEmpty() && m_strPendingDownloads.isEmpty() && !m_strStoredName.isEmpty();
        // Setting A and then B leaves both copies in the list: A's answer takes the first, finds
        // B's still waiting and only deletes its copy; B's answer empties the list and is shown. A
        // deleted picture has no stored name, so its late answer is not shown either.
        if (reply->Status == 1 && current) {
            m_Picture.FreePicture();
            if (!m_Picture.LoadFromFile(copy))
                platform::prompt().messageBox(
                    window(),
                    QFileInfo::exists(copy) ? QStringLiteral("IPicture interface is not supported\t")
                                            : QStringLiteral("无法打开文件 %1").arg(copy),
                    QStringLiteral("CPicture Error"), platform::MB_OK | platform::MB_ICONERROR);
            update();
        }
        // Runs for failed and outdated answers too; the load above must come first.
        if (!copy.isEmpty())
            QFile::remove(copy);
    } else if (tag == kUploadTag && reply->Status == 1) {
        m_strFileName = reply->DataXml;
        m_strStoredName = reply->FileName;
        m_Picture.FreePicture();
        m_Picture.LoadFromFile(m_strPendingUpload);
        update();
    }
}

void CPictureCh::OnCommand(int command)
{
    switch (command) {
    case kInsertPicture: insertPicture(); break;
    case kDeletePicture: deletePicture(); break;
    case kZoomIn: zoomIn(); break;
    case kZoomOut: zoomOut(); break;
    case kSavePictureAs: saveAs(); break;
    case kScanPicture: scan(); break;
    default: break;
    }
}

void CPictureCh::insertPicture()
{
    const QString path = platform::prompt().openFileName(
        this, QString(), QString(),
        QStringLiteral("jpg Files (*.jpg);;BMP Files (*.bmp);;All Files (*)"));
    if (path.isEmpty())
        return;
    m_strPendingUpload = path;
    PostUploadFile(this, path, QFileInfo(path).fileName());
}

// No request goes out: clearing both names is enough to make the control's value empty, and it
// also keeps a download still under way from being shown.
void CPictureCh::deletePicture()
{
    m_Picture.FreePicture();
    if (parentWidget())
        parentWidget()->update();
    m_strFileName.clear();
    m_strStoredName.clear();
    update();
}

void CPictureCh::zoomIn()
{
    m_nZoom += 10;
    if (parentWidget())
        parentWidget()->update();
    update();
}

void CPictureCh::zoomOut()
{
    // The width is tested before the step: in a control 100 wide, starting at zoom 0, the widths
    // 100 and 80 pass and bring the zoom to -20; the next call finds 60 and does nothing.
    if (width() + 2 * m_nZoom < kSmallestWidth)
        return;
    m_nZoom -= 10;
    if (parentWidget())
        parentWidget()->update();
    update();
}

void CPictureCh::saveAs()
{
    if (m_Picture.IsEmpty()) {
        platform::prompt().messageBox(this, QStringLiteral("没有图片可以保存!"),
                                      res::AFX_IDS_APP_TITLE, platform::MB_OK);
        return;
    }
    const QString path = platform::prompt().saveFileName(this, QString(), m_strFileName.left(260),
                                                         QStringLiteral("BMP Files (*.bmp)"));
    if (path.isEmpty())
        return;
    const QString text = m_Picture.SaveToFile(path)
        ? QStringLiteral("图片已经保存到%1").arg(path)
        : QStringLiteral("图片保存失败");
    platform::prompt().messageBox(this, text, res::AFX_IDS_APP_TITLE, platform::MB_OK);
}

void CPictureCh::openCopy()
{
    if (m_Picture.IsEmpty())
        return;
    // The copy stays in Temporary for the viewer.
    const QString copy = NewTemporaryCopy(m_strFileName);
    // The copy is written from the loaded picture, so opening it needs no download; a failed save
    // opens nothing.
    if (!copy.isEmpty() && m_Picture.SaveToFile(copy))
        OpenLocalFile(this, copy, OpenFile);
}

void CPictureCh::scan()
{
    CImgScan::ScanFor(this, &m_pScanner, MakeScanner, [this](const QString &imageFile) {
        // UploadScannedPage is given m_strPendingUpload to fill, so the upload answer loads the
        // scanned page as it would an inserted file.
        UploadScannedPage(this, imageFile, &m_strPendingUpload);
    });
}

QRect CPictureCh::pictureRect() const
{
    // Zoom 1 is the control's own size. Zoom 11 grows the area by 10 pixels on each side, 20 in
    // width and height; a zoom below 1 shrinks it.
    const int grow = m_nZoom - 1;
    const QRect area = rect().adjusted(-grow, -grow, grow, grow);
    return FitRectToAspect(area, KeepAspect != 0, m_Picture.Width(), m_Picture.Height());
}

void CPictureCh::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_Picture.IsEmpty())
        return;
    QPainter painter(this);
    m_Picture.Draw(painter, pictureRect());
}

void CPictureCh::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QMenu *sub = menu.addMenu(QStringLiteral("图像操作"));
    const std::pair<int, const char16_t *> items[] = {
        {kInsertPicture, u"插入图像"}, {kDeletePicture, u"删除图像"}, {kZoomIn, u"放大图像"},
        {kZoomOut, u"缩小图像"},       {kSavePictureAs, u"另存图像"}, {kScanPicture, u"使用扫描仪"},
    };
    for (const auto &[command, text] : items)
        sub->addAction(QString::fromUtf16(text))->setData(command);
    if (QAction *chosen = platform::prompt().execMenu(&menu, event->globalPos()))
        OnCommand(chosen->data().toInt());
}

void CPictureCh::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_DragStart = event->position().toPoint();
        m_bDragging = true;
    }
    QFrame::mousePressEvent(event);
}

void CPictureCh::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_bDragging)
        return;
    const QPoint point = event->position().toPoint();
    // Coming within five pixels of the edge ends the drag, though this move can still change the
    // zoom once.
    if (!rect().adjusted(5, 5, -5, -5).contains(point))
        m_bDragging = false;
    // A move event changes the zoom by one at most, however far the mouse went: left of the start
    // point enlarges, at it or to the right shrinks down to the limit. In a control 70 wide, zoom
    // 1 gives 70 and may shrink to 0; there 70 - 2 = 68 stops it.
    if (point.x() < m_DragStart.x()) {
        ++m_nZoom;
        update();
    } else if (width() + 2 * (m_nZoom - 1) >= kSmallestWidth) {
        --m_nZoom;
        update();
    }
}

void CPictureCh::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
    QFrame::mouseReleaseEvent(event);
}

void CPictureCh::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a double click comes here and not to mousePressEvent, so it starts no
    // drag.
    openCopy();
}
