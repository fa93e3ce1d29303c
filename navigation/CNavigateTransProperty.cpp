/*
 * Edits a picture item: caption, font, page, picture, target window node and tooltip. DoModal
 * fills the widgets from the item, taking the pages from the view's items and the nodes from a
 * query on Model, and OnOK writes the choices back. OnFont and OnPicture change the item
 * immediately, so cancelling the dialog does not revert them. A page or node list without a
 * selection leaves the matching values of the item alone.
 */
#include "navigation/CNavigateTransProperty.h"

#include "navigation/CTransView.h"
#include "navigation/CTransparentStatic.h"
#include "navigation/NavItemDialogs.h"
#include "navigation/NavigatePanelStore.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// "name-id" of every window node (NodeType 2) with both values, sorted.
QStringList windowNodeEntries()
{
    QList<ReplyRow> rows;
    QStringList entries;
    // A failed query gives an empty list, so the dialog still opens, with just the blank entry to
    // choose from.
    if (!QueryRows(QStringLiteral("select ID,NodeName from Model where NodeType=2"), &rows))
        return entries;
    for (const ReplyRow &row : std::as_const(rows)) {
        const QString id = row.value(QStringLiteral("ID")).text;
        const QString name = row.value(QStringLiteral("NODENAME")).text;
        // A node named Orders with ID 12 becomes "Orders-12". Rows lacking either part are
        // skipped, since the entry would not identify a node.
        if (!id.isEmpty() && !name.isEmpty())
            entries << name + QLatin1Char('-') + id;
    }
    // The order is that of text, not of numbers, so "Orders-10" comes before "Orders-9".
    entries.sort();
    return entries;
}

} // namespace

CNavigateTransProperty::CNavigateTransProperty(CTransparentStatic *item, CTransView *view,
                                               QWidget *parent)
    : QDialog(parent ? parent : view), m_pItem(item), m_pView(view)
{
    const NavDialogTop top = MakeNavDialogTop(this, QStringLiteral("273"), QStringLiteral("面板图片控件设置"));
    m_pCaption = top.caption;
    QPushButton *font = top.font;
    m_pPages = new QComboBox(this);
    m_pPages->setObjectName(QStringLiteral("1002"));
    auto *picture = new QPushButton(QStringLiteral("图片设置"), this);
    picture->setObjectName(QStringLiteral("1003"));
    m_pNodes = new QComboBox(this);
    m_pNodes->setObjectName(QStringLiteral("1004"));
    m_pTip = new QPlainTextEdit(this);
    m_pTip->setObjectName(QStringLiteral("1011"));
    connect(font, &QPushButton::clicked, this, &CNavigateTransProperty::OnFont);
    connect(picture, &QPushButton::clicked, this, &CNavigateTransProperty::OnPicture);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CNavigateTransProperty::OnOK);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("标题"), m_pCaption);
    form->addRow(font, picture);
    form->addRow(QStringLiteral("归属页面"), m_pPages);
    form->addRow(QStringLiteral("执行节点"), m_pNodes);
    form->addRow(QStringLiteral("功能提示:"), m_pTip);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.layout);
}

int CNavigateTransProperty::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CNavigateTransProperty::OnInitDialog()
{
    m_pCaption->setText(m_pItem->Caption());
    FillPageList(m_pPages, m_pView->Items);
    SelectPageEntry(m_pPages, m_pItem->PageName);
    m_pTip->setPlainText(m_pItem->TooltipText);
    m_pNodes->clear();
    // The blank entry lets the user clear the target, since OnOK stores the entry's text as it is.
    m_pNodes->addItem(QString());
    m_pNodes->addItems(windowNodeEntries());
    // The match is on the whole text. If the node has since been renamed, nothing is found, the
    // index becomes -1, and OnOK then keeps the stored target instead of replacing it.
    m_pNodes->setCurrentIndex(m_pNodes->findText(m_pItem->TargetNode, Qt::MatchExactly));
}

void CNavigateTransProperty::OnFont()
{
    LOGFONTW lf = m_pItem->TextFont.GetLogFont();
    int colour = m_pItem->TextFont.GetColor();
    if (ChooseFontAndColour(this, &lf, &colour))
        m_pItem->SetTextFont(lf, colour);
}

void CNavigateTransProperty::OnPicture()
{
    const QString path = platform::prompt().openFileName(
        this, QString(), QString(),
        QStringLiteral("All Files (*);;PNG Files (*.png);;Gif Files (*.gif);;jpg Files (*.jpg);;"
                       "BMP Files (*.bmp)"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // An unreadable or empty file has been turned away by now, so the item keeps its old picture
    // in those cases.
    if (bytes.isEmpty())
        return;
    m_pItem->PictureBytes = bytes;
    // The preparation works from the item's own bytes, so it has to follow their assignment.
    m_pItem->PreparePicture();
}

void CNavigateTransProperty::OnOK()
{
    m_pItem->SetCaption(m_pCaption->text());
    // The player may have a caption label of its own, which has to be given the new text as well;
    // the pointer is null when there is none.
    if (QLabel *caption = m_pItem->Player.CaptionWindow())
        caption->setText(m_pCaption->text());
    // The page number comes from the entry's data and the name from its text, and both are taken
    // together so that they describe the same page.
    if (m_pPages->currentIndex() >= 0) {
        m_pItem->Page = m_pPages->currentData().toInt();
        m_pItem->PageName = m_pPages->currentText();
    }
    if (m_pNodes->currentIndex() >= 0)
        m_pItem->TargetNode = m_pNodes->currentText();
    m_pItem->TooltipText = m_pTip->toPlainText();
    accept();
}
