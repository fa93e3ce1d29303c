/*
 * Edits the properties of one designed button. EditButtonProperties sets the button and the view
 * and then calls DoModal, which attaches the entry editors, fills the fields through OnInitDialog
 * and runs the dialog. OnOK carries the fields and both behaviour lists back into the button. A
 * chosen icon waits in m_IconBytes until then. The hot key functions translate between the stored
 * key code and the text of the combo, and the combo's items and both translations share one table,
 * so a key added there is known to all three.
 */
#include "designer/CButtonProperty.h"

#include "controls/CWBButton.h"
#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "designer/PropertyHelpers.h"
#include "platform/Prompt.h"
#include "shell/ChildWindowCombo.h"
#include "shell/PictureUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pairs the text shown in the combo with the key code stored in the button.
struct HotKeyName {
    const char *text;
    int code;
};

// The combo's hot keys in item order, letters and digits left out (their codes are their
// characters).
constexpr HotKeyName kButtonHotKeys[] = {
    {".", 110},      {"=", 187},      {"+", 107},      {"-", 109},    {"*", 106},
    {"/", 111},      {"Enter", 13},   {"BackSpace", 8}, {"Up", 38},    {"Down", 40},
    {"Left", 37},    {"Right", 39},   {"Insert", 45},  {"Delete", 46}, {"Home", 36},
    {"End", 35},     {"", -1},        {"Esc", 27},
};

// The other code the "." key of the main keyboard sends.
constexpr int kMainPeriodKey = 190;

} // namespace

// Gives "无" first, then A to Z, 0 to 9 and the named keys. The position has no meaning of its own:
// selection and storing both go by text, so the order can change without touching stored buttons.
QStringList HotKeyTexts()
{
    QStringList texts{QStringLiteral("无")};
    for (char c = 'A'; c <= 'Z'; ++c)
        texts << QString(QLatin1Char(c));
    for (char c = '0'; c <= '9'; ++c)
        texts << QString(QLatin1Char(c));
    for (const HotKeyName &key : kButtonHotKeys)
        texts << QString::fromLatin1(key.text);
    return texts;
}

// Gives a text that is an item of HotKeyTexts for any code, falling back to "无". For example 65
// gives "A", 13 gives "Enter" and -1 gives "无", since the table's entry with an empty text is
// skipped.
QString HotKeyText(int code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return QString(QLatin1Char(char(code)));
    // Both period keys share one item: 190 is looked up as 110 and shows ".". Applying the dialog
    // then stores 110.
    if (code == kMainPeriodKey)
        code = 110;
    for (const HotKeyName &key : kButtonHotKeys)
        if (key.code == code && *key.text)
            return QString::fromLatin1(key.text);
    return QStringLiteral("无");
}

// The reverse of HotKeyText. "A" gives 65 and "Enter" gives 13; "无" is not in the table and so
// ends at -1, the code for no hot key.
int HotKeyCode(const QString &text)
{
    // Single signs such as "." pass this test without being a letter or digit and go on to the
    // table, which gives 110.
    if (text.size() == 1) {
        const QChar c = text.at(0);
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return c.unicode();
    }
    for (const HotKeyName &key : kButtonHotKeys)
        if (text == QLatin1String(key.text))
            return key.code;
    return -1;
}

// Builds the widgets only; the button's values come in later through OnInitDialog, because
// m_pButton and m_pView are set after construction.
CButtonProperty::CButtonProperty(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("213"));
    setWindowTitle(QStringLiteral("Button属性设置"));

    m_pName = NamedLineEdit(this, QStringLiteral("1011"));
    m_pCaption = NamedLineEdit(this, QStringLiteral("1010"));
    auto *chooseIcon = new QPushButton(QStringLiteral("选择图标..."), this);
    chooseIcon->setObjectName(QStringLiteral("1001"));
    // Keeps Enter on the apply button, the dialog's default, even while this one has the focus.
    chooseIcon->setAutoDefault(false);
    connect(chooseIcon, &QPushButton::clicked, this, &CButtonProperty::OnChooseIcon);
    m_pIconPos = NamedDropList(this, QStringLiteral("1005"), {QStringLiteral("图标在左"), QStringLiteral("图标在上"),
                           QStringLiteral("图标在右")});
    m_pButtonType = NamedDropList(this, QStringLiteral("1009"), {QStringLiteral("标准"), QStringLiteral("平铺")});
    m_pHotKey = NamedDropList(this, QStringLiteral("1013"), HotKeyTexts());
    m_pHidden = new QCheckBox(QStringLiteral("控件隐藏"), this);
    m_pHidden->setObjectName(QStringLiteral("1039"));
    m_pSql = NamedTextEdit(this, QStringLiteral("1021"));
    m_pParamWindow = new QComboBox(this);
    m_pParamWindow->setObjectName(QStringLiteral("1024"));
    m_pParamWindow->setEditable(true);
    // A typed text never becomes an item: only the listed windows can be chosen.
    m_pParamWindow->setInsertPolicy(QComboBox::NoInsert);
    m_pAsync = NamedDropList(this, QStringLiteral("1025"), {QStringLiteral("是"), QStringLiteral("否")});
    m_pSuccessTip = NamedLineEdit(this, QStringLiteral("1028"));
    m_pFailureTip = NamedLineEdit(this, QStringLiteral("1029"));
    m_pHoverTip = NamedTextEdit(this, QStringLiteral("1016"));

    m_pVerify = new BehaviourListPanel(BehaviourKind::VerifyList, QStringLiteral("1063"),
                                       {QStringLiteral("1006"), QStringLiteral("新增")},
                                       {QStringLiteral("1007"), QStringLiteral("编辑")},
                                       {QStringLiteral("1008"), QStringLiteral("删除")}, this);
    m_pMessages = new BehaviourListPanel(BehaviourKind::ActionMsgQueue, QStringLiteral("1000"),
                                         {QStringLiteral("1002"), QStringLiteral("新增")},
                                         {QStringLiteral("1003"), QStringLiteral("编辑")},
                                         {QStringLiteral("1004"), QStringLiteral("删除")}, this);

    auto *settings = new QGridLayout;
    int row = 0;
    // Places a row of two labelled fields and moves row on. An empty right label leaves column 2
    // free, as for the icon button, but its field still goes to column 3.
    auto addPair = [&](const QString &left, QWidget *leftField, const QString &right,
                       QWidget *rightField) {
        settings->addWidget(new QLabel(left, this), row, 0);
        settings->addWidget(leftField, row, 1);
        if (rightField) {
            if (!right.isEmpty())
                settings->addWidget(new QLabel(right, this), row, 2);
            settings->addWidget(rightField, row, 3);
        }
        ++row;
    };
    addPair(QStringLiteral("控件名称"), m_pName, QStringLiteral("按钮标题"), m_pCaption);
    addPair(QStringLiteral("图标位置"), m_pIconPos, QString(), chooseIcon);
    addPair(QStringLiteral("按钮类型"), m_pButtonType, QStringLiteral("快捷键"), m_pHotKey);
    addPair(QStringLiteral("参数窗口"), m_pParamWindow, QStringLiteral("异步执行"), m_pAsync);
    addPair(QStringLiteral("成功提示"), m_pSuccessTip, QStringLiteral("失败提示"), m_pFailureTip);
    // After the five pairs row is 5, so the check box gets a line of its own under the field
    // column.
    settings->addWidget(m_pHidden, row, 1);
    // Only the two field columns grow with the dialog; the label columns keep their width.
    settings->setColumnStretch(1, 1);
    settings->setColumnStretch(3, 1);

    m_pSql->setFixedHeight(70);
    m_pHoverTip->setFixedHeight(70);
    auto *texts = new QHBoxLayout;
    texts->addWidget(TitledGroup(this, QStringLiteral("点击按钮时执行的SQL命令"), m_pSql), 2);
    texts->addWidget(TitledGroup(this, QStringLiteral("鼠标覆盖时的提示信息"), m_pHoverTip), 1);

    auto *ok = new QPushButton(QStringLiteral("应用"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CButtonProperty::OnOK);
    auto *cancel = new QPushButton(QStringLiteral("退出"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addLayout(texts);
    layout->addWidget(TitledGroup(this, QStringLiteral("功能执行前必须的验证"), m_pVerify));
    layout->addWidget(TitledGroup(this, QStringLiteral("功能成功完成后发送消息"), m_pMessages));
    layout->addLayout(buttons);
    resize(620, 640);
}

// Needs m_pButton and m_pView set beforehand, as the entry editors capture the view here and
// OnInitDialog reads both. Returns 1 when applied and 2 when left.
int CButtonProperty::DoModal()
{
    AttachEntryEditor(m_pVerify, m_pView);
    AttachEntryEditor(m_pMessages, m_pView);
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 2;
}

void CButtonProperty::OnInitDialog()
{
    // Without a view the combo is filled for the node id -1.
    FillChildWindowCombo(m_pParamWindow, m_pView ? m_pView->NodeId : -1);
    // Starts with no window chosen, so the first item is not mistaken for the button's setting.
    m_pParamWindow->setCurrentIndex(-1);
    // Without a button the fields keep their first items.
    if (!m_pButton)
        return;
    CWBButton &b = *m_pButton;
    m_pName->setText(b.m_strName);
    m_pCaption->setText(b.m_strCaption);
    m_pSql->setPlainText(b.m_strSql);
    m_pSuccessTip->setText(b.m_strSuccessTip);
    m_pFailureTip->setText(b.m_strFailureTip);
    m_pHoverTip->setPlainText(b.m_strHoverTip);
    SelectComboText(m_pParamWindow, b.m_strParamWindow);

    // An empty value counts as "否". The default is put into the button itself on opening, not only
    // on OK.
    if (b.m_strAsync.isEmpty())
        b.m_strAsync = QStringLiteral("否");
    m_pAsync->setCurrentIndex(-1);
    SelectComboText(m_pAsync, b.m_strAsync);

    // A stored value outside a list selects nothing, and OK then keeps it.
    m_pIconPos->setCurrentIndex(b.m_nIconPos >= 0 && b.m_nIconPos < m_pIconPos->count() ? b.m_nIconPos : -1);
    // With two items the valid values are 0 and 1; a stored 2 gives -1, and OnOK then leaves the 2
    // in place.
    m_pButtonType->setCurrentIndex(
        b.m_nButtonType >= 0 && b.m_nButtonType < m_pButtonType->count() ? b.m_nButtonType : -1);
    // HotKeyText gives only texts the combo contains, so an item is always found. A code unknown
    // to the table shows as "无" and is stored as -1 on OK.
    m_pHotKey->setCurrentIndex(m_pHotKey->findText(HotKeyText(b.m_nHotKey)));
    m_pHidden->setChecked(b.m_nHidden == 1);

    m_pMessages->Load(b.m_strMessages);
    m_pVerify->Load(b.m_strPreChecks);
}

void CButtonProperty::OnChooseIcon()
{
    // An earlier choice is dropped before the new one is made. Cancelling the file dialog, or
    // choosing a file that is refused, therefore leaves no pending icon, and OK keeps the button's
    // present one.
    m_IconBytes.clear();
    const QString path = platform::prompt().openFileName(this, QStringLiteral("选择图标"), QString(),
                                                         QStringLiteral("icon Files (*.ico)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::prompt().messageBox(this, QStringLiteral("无法读取文件%1").arg(path),
                                      QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    const QByteArray bytes = file.readAll();
    // An empty file counts as no choice and ends without a message.
    if (bytes.isEmpty())
        return;
    // Decoded here, so that a file that is no icon is refused before it could replace the
    // button's icon.
    if (IconFromBytes(bytes).isNull()) {
        platform::prompt().messageBox(
            this, QStringLiteral("所选文件不是有效的图标文件,按钮保留原来的图标"),
            QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    // The file's own bytes are kept, not the decoded image, because the button stores them beside
    // its icon. Nothing on the button changes before OK.
    m_IconBytes = bytes;
}

void CButtonProperty::OnOK()
{
    // Opened without a button, the dialog just closes as accepted.
    if (!m_pButton) {
        accept();
        return;
    }
    CWBButton &b = *m_pButton;
    b.m_strName = m_pName->text();
    b.m_strCaption = m_pCaption->text();
    b.m_strSql = m_pSql->toPlainText();
    b.m_strSuccessTip = m_pSuccessTip->text();
    b.m_strFailureTip = m_pFailureTip->text();
    b.m_strHoverTip = m_pHoverTip->toPlainText();

    // Only an item of the list names a window; a typed text that is none is not kept.
    b.m_strParamWindow.clear();
    // The combo is editable, so its current text may be anything. The match is on the whole text
    // with case: typing "main" does not find an item "Main", and the button is left without a
    // parameter window.
    const int window = m_pParamWindow->findText(m_pParamWindow->currentText(),
                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (window >= 0)
        b.m_strParamWindow = m_pParamWindow->itemText(window);

    // No selected item gives an empty text, which becomes "否" as in OnInitDialog.
    b.m_strAsync = m_pAsync->currentText();
    if (b.m_strAsync.isEmpty())
        b.m_strAsync = QStringLiteral("否");

    if (m_pIconPos->currentIndex() >= 0)
        b.m_nIconPos = m_pIconPos->currentIndex();
    if (m_pButtonType->currentIndex() >= 0)
        b.m_nButtonType = m_pButtonType->currentIndex();
    b.m_nHidden = m_pHidden->isChecked() ? 1 : 0;
    if (m_pHotKey->currentIndex() >= 0)
        b.m_nHotKey = HotKeyCode(m_pHotKey->currentText());

    // A null icon would take the button's own away: only a decoded one replaces it.
    const QImage icon = IconFromBytes(m_IconBytes);
    // The bytes are replaced only when SetIcon returns 0, so that they keep matching the icon the
    // button shows.
    if (!icon.isNull() && b.SetIcon(icon) == 0)
        b.m_IconBytes = m_IconBytes;
    // Comes after the captions, types and icon are assigned, so that the button is refreshed from
    // the new values.
    b.ApplyAppearance();

    // A list without rows gives an empty text, so deleting the last entry clears the property.
    b.m_strMessages = m_pMessages->Text();
    b.m_strPreChecks = m_pVerify->Text();
    accept();
}

// Returns true only when the user applied the dialog. A null control or one that is no CWBButton
// gives false without opening anything, so a caller can pass any control.
bool EditButtonProperties(QWidget *control, CDlgView *view)
{
    auto *button = qobject_cast<CWBButton *>(control);
    if (!button)
        return false;
    CButtonProperty dialog(view);
    dialog.m_pButton = button;
    dialog.m_pView = view;
    return dialog.DoModal() == 1;
}
