/*
 * Makes a label act as a link. A left click runs from mouseReleaseEvent through OnClicked and
 * GotoURL to the opener, one function shared by all labels, whose numeric result decides between
 * marking the link visited and a warning box. Setting the address or the tip also refits the label
 * to its text, unless auto fit is off.
 */
#include "shell/CLinkLabel.h"

#include "platform/Prompt.h"
#include "res/Strings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

namespace {

int desktopOpen(const QString &target)
{
    if (target.isEmpty())
        return CLinkLabel::kFileNotFound;
    // A bare host name becomes a web address and an absolute path a file URL. Only the latter can
    // be checked beforehand, which tells a missing file from one that no application opens.
    const QUrl url = QUrl::fromUserInput(target);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return CLinkLabel::kFileNotFound;
    return QDesktopServices::openUrl(url) ? CLinkLabel::kOpened : CLinkLabel::kNoAssociation;
}

CLinkLabel::Opener &opener()
{
    // Created on first use, so it is ready whenever a label or SetOpener asks for it.
    static CLinkLabel::Opener current = desktopOpen;
    return current;
}

} // namespace

CLinkLabel::CLinkLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 238));
    setPalette(palette);
}

void CLinkLabel::SetOpener(Opener function)
{
    // An empty function restores the desktop's opener, so GotoURL has something to call.
    opener() = function ? std::move(function) : Opener(desktopOpen);
}

void CLinkLabel::SetURL(const QString &url)
{
    m_strURL = url;
    FitWindow();
    // Only a missing tip is filled in: a second SetURL leaves the first address as the tip unless
    // SetTipText is called.
    if (m_strTipText.isEmpty())
        m_strTipText = url;
    updateTip();
}

void CLinkLabel::SetTipText(const QString &tip)
{
    m_strTipText = tip;
    FitWindow();
    updateTip();
}

void CLinkLabel::updateTip()
{
    setToolTip(m_strTipText);
}

// Runs from SetURL and SetTipText but not from setText, so a text changed later needs one of those
// calls to be fitted. Only the width changes; the height stays.
void CLinkLabel::FitWindow()
{
    if (!m_bAutoFit)
        return;
    // The text's own size, kept at its place by the alignment.
    const QSize wanted = sizeHint();
    QRect geometry = this->geometry();
    // Centred, a label 100 wide with a text of 60 moves both edges in by 20. Right-aligned with
    // right() at 199, its left edge goes to 140; the 1 is there because right() is the last pixel
    // inside the rectangle.
    if (alignment() & Qt::AlignHCenter)
        geometry.adjust((geometry.width() - wanted.width()) / 2, 0,
                        -(geometry.width() - wanted.width()) / 2, 0);
    else if (alignment() & Qt::AlignRight)
        geometry.setLeft(geometry.right() - wanted.width() + 1);
    else
        geometry.setWidth(wanted.width());
    setGeometry(geometry);
}

int CLinkLabel::GotoURL(const QString &target)
{
    return opener()(target);
}

// The desktop's opener fails with 2 or 31 only; the other texts serve the codes an installed
// opener may return.
QString CLinkLabel::ErrorText(int code)
{
    QString text;
    switch (code) {
    case 0: text = QStringLiteral("The operating system is out\nof memory or resources."); break;
    case 2: text = QStringLiteral("The specified file was not found."); break;
    case 3: text = QStringLiteral("The specified path was not found."); break;
    case 5: text = QStringLiteral("The operating system denied\naccess to the specified file."); break;
    case 8: text = QStringLiteral("There was not enough memory to complete the operation."); break;
    case 11: text = QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."); break;
    case 26: text = QStringLiteral("A sharing violation occurred. "); break;
    case 27: text = QStringLiteral("The filename association is\nincomplete or invalid."); break;
    case 28: text = QStringLiteral("The DDE transaction could not\nbe completed because the request timed out."); break;
    case 29: text = QStringLiteral("The DDE transaction failed."); break;
    case 30: text = QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."); break;
    case 31: text = QStringLiteral("There is no application associated\nwith the given filename extension."); break;
    case 32: text = QStringLiteral("The specified dynamic-link library was not found."); break;
    default: text = QStringLiteral("Unknown Error (%1) occurred.").arg(code); break;
    }
    return QStringLiteral("Unable to open hyperlink:\n\n") + text;
}

void CLinkLabel::OnClicked()
{
    const int result = GotoURL(m_strURL);
    // Exactly 32 is still a failure and has its own text. A failed click also resets the mark of
    // an earlier successful one.
    m_bVisited = result > 32 ? 1 : 0;
    if (m_bVisited) {
        update();
        return;
    }
    QApplication::beep();
    platform::prompt().messageBox(this, ErrorText(result), res::AFX_IDS_APP_TITLE,
                                  platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label before the release opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClicked();
}

void CLinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    // The flag keeps the font from being set again on a repeated enter; working on a copy of the
    // current font changes the underline alone.
    if (!m_bHover) {
        m_bHover = 1;
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        update();
    }
}

void CLinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (m_bHover) {
        m_bHover = 0;
        QFont plain = font();
        plain.setUnderline(false);
        setFont(plain);
        update();
    }
}
