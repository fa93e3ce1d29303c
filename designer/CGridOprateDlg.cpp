/*
 * Edits one row operation of a grid in the public member Operation, which the caller reads after
 * DoModal has returned 1. OnInitDialog fetches the icons from the grid, gives both behaviour
 * panels their entry editor and, for an existing operation, loads the boxes. OnOK refuses an empty
 * tip or a missing icon and otherwise writes all boxes into Operation. The grid itself is only
 * asked for pictures, which paintEvent draws beside their numbers; storing the operation is left
 * to the caller.
 */
#include "designer/CGridOprateDlg.h"

#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "grid/CGridCtrl.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets the number of items in the icon box, of pictures fetched and of valid values of IMAGENUM (0
// to 8). The row breaks in paintEvent are written for nine icons and have to be changed along with
// it.
constexpr int kOperationIcons = 9;

QLineEdit *makeLine(QWidget *parent, const char *id)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(id));
    return edit;
}

} // namespace

CGridOprateDlg::CGridOprateDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("380"));
    setWindowTitle(QStringLiteral("表格操作"));
    m_pField = makeLine(this, "1014");
    m_pIcon = new QComboBox(this);
    m_pIcon->setObjectName(QStringLiteral("1002"));
    // Item i carries the text i, so the index of the box is the icon number itself. OnInitDialog
    // and OnOK convert between the two without a lookup.
    for (int i = 0; i < kOperationIcons; ++i)
        m_pIcon->addItem(QString::number(i));
    // Filling the box made item 0 current. Without this reset a new operation would silently get
    // icon 0 and the check in OnOK could not tell that nobody chose one.
    m_pIcon->setCurrentIndex(-1);
    m_pTip = makeLine(this, "1010");
    m_pVerify = new BehaviourListPanel(
        BehaviourKind::VerifyList, QStringLiteral("1000"), {QStringLiteral("1001"), QStringLiteral("增加")},
        {QStringLiteral("1003"), QStringLiteral("编辑")}, {QStringLiteral("1004"), QStringLiteral("删除")}, this);
    m_pSql = new QPlainTextEdit(this);
    m_pSql->setObjectName(QStringLiteral("1011"));
    m_pSuccess = makeLine(this, "1012");
    m_pFailed = makeLine(this, "1013");
    m_pMessages = new BehaviourListPanel(
        BehaviourKind::ActionMsgQueue, QStringLiteral("1005"), {QStringLiteral("1006"), QStringLiteral("增加")},
        {QStringLiteral("1007"), QStringLiteral("编辑")}, {QStringLiteral("1008"), QStringLiteral("删除")}, this);

    auto *head = new QFormLayout;
    head->addRow(QStringLiteral("字段"), m_pField);
    head->addRow(QStringLiteral("控件图标"), m_pIcon);
    head->addRow(QStringLiteral("控件提示"), m_pTip);
    // The icons are painted into the free space of this group.
    auto *icons = new QGroupBox(QStringLiteral("控件图标列表"), this);
    icons->setMinimumSize(150, 130);
    auto *top = new QHBoxLayout;
    top->addWidget(icons);
    top->addLayout(head, 1);
    auto *verify = new QGroupBox(QStringLiteral("执行前验证"), this);
    (new QVBoxLayout(verify))->addWidget(m_pVerify);
    auto *sql = new QGroupBox(QStringLiteral("SQL命令"), this);
    auto *sqlLayout = new QVBoxLayout(sql);
    sqlLayout->addWidget(m_pSql);
    sqlLayout->addWidget(
        new QLabel(QStringLiteral("注:此处可以使用参数,但参数名称必须是控件所在表格的字段名称"), sql));
    auto *tips = new QFormLayout;
    tips->addRow(QStringLiteral("成功提示"), m_pSuccess);
    tips->addRow(QStringLiteral("失败提示"), m_pFailed);
    sqlLayout->addLayout(tips);
    auto *messages = new QGroupBox(QStringLiteral("功能完成后发送消息"), this);
    (new QVBoxLayout(messages))->addWidget(m_pMessages);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CGridOprateDlg::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(verify);
    layout->addWidget(sql);
    layout->addWidget(messages);
    layout->addLayout(buttons.layout);
    resize(550, 640);
}

int CGridOprateDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CGridOprateDlg::OnInitDialog()
{
    // The pictures and the entry editors are needed for new operations too, so they are set up
    // before the return for a negative Index.
    m_Images.clear();
    if (Grid)
        for (int i = 0; i < kOperationIcons; ++i)
            m_Images << Grid->GetImage(i);
    AttachEntryEditor(m_pVerify, View);
    AttachEntryEditor(m_pMessages, View);
    if (Index < 0)
        return;
    m_pField->setText(Operation.FIELD);
    m_pTip->setText(Operation.IMAGETIP);
    m_pSql->setPlainText(Operation.SQL);
    m_pSuccess->setText(Operation.SUCCESSTIP);
    m_pFailed->setText(Operation.FAILEDTIP);
    bool number = false;
    // toInt gives 0 for text that is no number, which would look like icon 0, hence the separate
    // flag. "7" selects item 7, while "12", "x" and an empty text select nothing, and OnOK then
    // asks for an icon.
    const int icon = Operation.IMAGENUM.toInt(&number);
    m_pIcon->setCurrentIndex(number && icon >= 0 && icon < kOperationIcons ? icon : -1);
    m_pMessages->Load(Operation.MESSAGE);
    m_pVerify->Load(Operation.VERIFY);
}

void CGridOprateDlg::OnOK()
{
    // Only the first problem is reported, the tip before the icon. The return keeps the dialog
    // open and Operation unchanged.
    QString refusal;
    if (m_pTip->text().isEmpty())
        refusal = QStringLiteral("提示信息不能为空");
    else if (m_pIcon->currentIndex() < 0)
        refusal = QStringLiteral("图标没有选择");
    if (!refusal.isEmpty()) {
        platform::prompt().messageBox(this, refusal, QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    // Reached only after both checks, so Operation never holds a half-accepted mix of old and new
    // texts.
    Operation.FIELD = m_pField->text();
    Operation.IMAGENUM = QString::number(m_pIcon->currentIndex());
    Operation.IMAGETIP = m_pTip->text();
    Operation.SQL = m_pSql->toPlainText();
    Operation.SUCCESSTIP = m_pSuccess->text();
    Operation.FAILEDTIP = m_pFailed->text();
    Operation.MESSAGE = m_pMessages->Text();
    Operation.VERIFY = m_pVerify->Text();
    accept();
}

void CGridOprateDlg::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Three rows of three icons, each with its number below it.
    QPainter painter(this);
    // The positions are fixed dialog coordinates, not taken from the layout. They have to stay
    // over the icon group, which the constructor places at the top left.
    int x = 20;
    int y = 60;
    for (int i = 0; i < kOperationIcons && i < m_Images.size(); ++i) {
        // A null picture draws neither icon nor number but still uses its turn in the row; its
        // width is 0, so the next icon moves only 21 pixels on.
        if (!m_Images.at(i).isNull()) {
            painter.drawPixmap(x, y, m_Images.at(i));
            painter.drawText(QRect(x, y + 16, 16, 14), Qt::AlignCenter, QString::number(i));
        }
        // Icons 2 and 5 end a row, so the rows start at y 60, 100 and 140. With pictures 16 pixels
        // wide, a step is 16 + 21 = 37 and the columns lie at x 20, 57 and 94.
        if (i == 2 || i == 5) {
            y += 40;
            x = 20;
        } else {
            x += m_Images.at(i).width() + 21;
        }
    }
}
