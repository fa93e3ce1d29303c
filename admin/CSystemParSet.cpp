/*
 * Edits a set of named settings in boxes built from two tables, and keeps one of them, the system
 * name, in the database as well. The constructor creates a box for each table entry and files it
 * in m_boxes under its settings key, which OnInitDialog uses to load the texts and OnOK to save
 * them. The automatic backup choice is a combo box outside the tables, so it is loaded and saved
 * separately. DoModal fills the boxes before it shows the dialog.
 */
#include "admin/CSystemParSet.h"

#include "data/RequestCode.h"
#include "data/ReplyRows.h"
#include "data/RequestPath.h"
#include "platform/Prompt.h"
#include "foundation/SafeLiteral.h"
#include "foundation/Settings.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One text box: its object name, its label and the settings key it is loaded from and saved to. A
// new entry in either table below is built, loaded and saved without further code, but its key
// must be unique across both, since m_boxes keeps one box per key.
struct Field {
    const char *id;
    const char16_t *label;
    const char *key;
};

// In the order the settings are written.
const Field kSystemFields[] = {
    {"1010", u"系统标题:", "MainWndCaption"}, {"1012", u"版权标题:", "CopyRight"},
    {"1014", u"公司名称:", "CompanyName"},    {"1016", u"网址:", "NetAddress"},
    {"1017", u"邮箱:", "Email"},              {"1018", u"电话", "Tel"},
    {"1019", u"气球标题:", "BallonCaption"},  {"1020", u"状态栏:", "StatusCompanyTip"},
    {"1022", u"计算精度:", "SoftPrecision"},
};

// The order also sets the place on screen: entries are laid out two to a row, so each X has to be
// followed directly by its Y.
const Field kSplashFields[] = {
    {"1013", u"用户X:", "UserLeft"},     {"1015", u"用户Y:", "UserTop"},
    {"1026", u"密码X:", "PassLeft"},     {"1027", u"密码Y:", "PassTop"},
    {"1028", u"确定X:", "SubmitLeft"},   {"1029", u"确定Y:", "SubmitTop"},
    {"1030", u"退出X:", "ExitLeft"},     {"1031", u"退出Y:", "ExitTop"},
    {"1032", u"标题X:", "CaptionX"},     {"1033", u"标题Y:", "CaptionY"},
    {"1034", u"公司X:", "CompanyNameX"}, {"1035", u"公司Y:", "CompanyNameY"},
    {"1036", u"版本X:", "SoftVersionX"}, {"1037", u"版本Y:", "SoftVersionY"},
};

const QString kAutoBackUp = QStringLiteral("AutoBackUp");
const QString kCaptionKey = QStringLiteral("MainWndCaption");

// The system name table System holds; empty when it cannot be read.
QString storedSystemName()
{
    // A failed request, a status other than 1 and an empty table all give an empty string; the
    // caller cannot tell them apart.
    CSendData request;
    request.Command = REQ_QUERY;
    request.Sql = QStringLiteral("select MainWndCaption from System");
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1)
        return QString();
    const QList<QHash<QString, QString>> rows = ReplyTextRows(reply.DataXml);
    // The value is looked up under the upper-case column name, MAINWNDCAPTION, rather than the
    // spelling used in the select.
    return rows.isEmpty() ? QString() : rows.first().value(kCaptionKey.toUpper());
}

} // namespace

CSystemParSet::CSystemParSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("310"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    // Takes two grid columns, the label in the given one and the box in the next, so callers must
    // advance the column by two.
    auto addBox = [this](QGridLayout *grid, const Field &field, int row, int column) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(field.id));
        grid->addWidget(new QLabel(QString::fromUtf16(field.label), this), row, column);
        grid->addWidget(box, row, column + 1);
        m_boxes.insert(QString::fromLatin1(field.key), box);
    };
    auto *system = new QGroupBox(QStringLiteral("系统设置"), this);
    auto *systemGrid = new QGridLayout(system);
    int row = 0;
    for (const Field &field : kSystemFields)
        addBox(systemGrid, field, row++, 0);
    m_pAutoBackup = new QComboBox(this);
    m_pAutoBackup->setObjectName(QStringLiteral("1002"));
    // The chosen text itself is stored, not its index, so changing these words would stop saved
    // values from being recognised. The first item is also the fallback.
    m_pAutoBackup->addItems({QStringLiteral("否"), QStringLiteral("是")});
    // After the loop row is one past the last system field: nine fields fill rows 0 to 8 and the
    // combo box goes to row 9.
    systemGrid->addWidget(new QLabel(QStringLiteral("自动备份:"), this), row, 0);
    systemGrid->addWidget(m_pAutoBackup, row, 1);

    auto *splash = new QGroupBox(QStringLiteral("闪屏设置"), this);
    auto *splashGrid = new QGridLayout(splash);
    int index = 0;
    for (const Field &field : kSplashFields) {
        // Index 5, SubmitTop, gives row 2 and column 2: its label stands in column 2 and its box
        // in column 3, beside SubmitLeft in columns 0 and 1.
        addBox(splashGrid, field, index / 2, (index % 2) * 2);
        ++index;
    }

    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setToolTip(QStringLiteral(
        "1.计算精度是当前客户端在显示带小数的数字时，所保留的小数点位数。\r\n"
        "2.自动备份是当当前客户端是单机版时，每当用户退出软件时，系统自动备份当前数据库。\r\n"
        "3.闪屏设置就是设置登陆界面上各个控件的位置座标。"));
    connect(buttons.ok, &QPushButton::clicked, this, &CSystemParSet::OnOK);
    auto *groups = new QHBoxLayout;
    groups->addWidget(system);
    groups->addWidget(splash);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons.layout);
}

int CSystemParSet::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CSystemParSet::OnInitDialog()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setText(ReadSetting(kBaseSet, it.key()));
    // OK writes the name to the database too: a settings file without it must not blank it there.
    QLineEdit *caption = m_boxes.value(kCaptionKey);
    if (caption->text().isEmpty())
        caption->setText(storedSystemName());
    const QString backup = ReadSetting(kBaseSet, kAutoBackUp);
    // Finds the first item that begins with the stored text, so "是" gives index 1. An empty or
    // unknown value ends as -1 and the next line selects item 0.
    const int found = backup.isEmpty() ? -1 : m_pAutoBackup->findText(backup, Qt::MatchStartsWith);
    m_pAutoBackup->setCurrentIndex(found < 0 ? 0 : found);
}

void CSystemParSet::OnOK()
{
    // The database takes the name first, as one quoted literal (a name with a quote is stored as
    // typed); the settings file changes only when it did.
    const QString caption = m_boxes.value(kCaptionKey)->text();
    CSendData request;
    request.Command = REQ_QUERY;
    // There is no where clause, so the name goes into every row the table has.
    request.Sql = QStringLiteral("update system set MainWndCaption=%1").arg(SqlStringLiteral(caption));
    CGetData reply;
    if (!SendRequest(reply, request) || reply.Status != 1) {
        platform::prompt().messageBox(this, QStringLiteral("更新服务器数据失败"), QStringLiteral("警告"),
                                      platform::MB_OK);
        // The dialog stays open with the typed texts, so the user can press OK again.
        return;
    }
    for (const Field &field : kSystemFields)
        WriteSetting(kBaseSet, QString::fromLatin1(field.key), m_boxes.value(QString::fromLatin1(field.key))->text());
    WriteSetting(kBaseSet, kAutoBackUp, m_pAutoBackup->currentText());
    for (const Field &field : kSplashFields)
        WriteSetting(kBaseSet, QString::fromLatin1(field.key), m_boxes.value(QString::fromLatin1(field.key))->text());
    accept();
}
