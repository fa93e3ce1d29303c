/*
 * Builds a fixed-size box from labels placed in dialog units, then fills them from the settings
 * and the program version. The constructor does both, so a created dialog is ready to show. The
 * icon is no widget: paintEvent reads it from its file and draws it.
 */
#include "shell/CAboutDlg.h"

#include "shell/CLinkLabel.h"
#include "foundation/NumberText.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"

#include <QImageReader>
#include <QPainter>
#include <QPushButton>

namespace {

// Dialog units of the box's 9-point font to pixels.
int dluX(int units) { return units * 7 / 4; }
// Both conversions work in whole pixels: the box of 170 by 121 units becomes 297 by 242, the half
// pixel of 297.5 being dropped.
int dluY(int units) { return units * 2; }

} // namespace

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("关于我们"));
    setFixedSize(dluX(170), dluY(121));
    m_pVersion = addStatic(1046, 40, 10, 119, 8);
    m_pCopyRight = addStatic(1047, 40, 25, 119, 8);
    m_pCompany = addStatic(1048, 7, 47, 156, 8);
    m_pLink = new CLinkLabel(this);
    m_pLink->setObjectName(QStringLiteral("1049"));
    m_pLink->setGeometry(dluX(7), dluY(64), dluX(156), dluY(8));
    m_pTel = addStatic(1050, 7, 81, 156, 8);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setGeometry(dluX(53), dluY(98), dluX(50), dluY(16));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because it writes through the label pointers set above.
    OnInitDialog();
}

QLabel *CAboutDlg::addStatic(int id, int x, int y, int width, int height)
{
    auto *label = new QLabel(this);
    // The texts come from the settings file: never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::number(id));
    label->setGeometry(dluX(x), dluY(y), dluX(width), dluY(height));
    return label;
}

bool CAboutDlg::OnInitDialog()
{
    m_pVersion->setText(QStringLiteral("版本:") + FormatDecimal(kSoftVersion, 1));
    m_pCopyRight->setText(ReadSetting(kBaseSet, QStringLiteral("CopyRight")));
    m_pCompany->setText(ReadSetting(kBaseSet, QStringLiteral("CompanyName")));
    m_pLink->setText(ReadSetting(kBaseSet, QStringLiteral("NetAddress")));
    m_pTel->setText(ReadSetting(kBaseSet, QStringLiteral("Tel")));
    // The link's text must already be set: SetURL fits the label's width to it. SetURL also takes
    // the address as tip while there is none, which the next call replaces.
    m_pLink->SetURL(ReadSetting(kBaseSet, QStringLiteral("NetAddress")));
    m_pLink->SetTipText(QStringLiteral("点击访问我们的网站"));
    return true;
}

void CAboutDlg::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QImageReader reader(ProgramPath(QStringLiteral("\\Res\\MainIcon.ico")));
    reader.setScaledSize(QSize(16, 16));
    // A missing or unreadable icon file gives a null image, and the box is shown without it.
    const QImage icon = reader.read();
    if (icon.isNull())
        return;
    QPainter painter(this);
    // These are pixels, not dialog units; the icon ends at x 36, left of the version label, which
    // starts at 70.
    painter.drawImage(QPoint(20, 30), icon);
}
