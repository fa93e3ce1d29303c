/*
 * Edits the properties of one icon view in a modal dialog. Run checks the control and DoModal
 * fills the widgets from it; the handlers then work on the widgets alone, and OnOK copies them
 * back, so a cancelled dialog leaves the control as it was. The SQL text drives the key lists:
 * leaving the edit after a change runs loadKeyLists, whose result in m_bColumnsKnown later decides
 * whether OnOK replaces the stored keys. Icon rules and menu items are held as table rows
 * meanwhile, and loadItems and itemsText convert them from and to XML.
 */
#include "designer/CIconGridProperty.h"

#include "controls/CIconView.h"
#include "data/CDlgFile1.h"
#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/CIconSitch.h"
#include "designer/IntegerEntry.h"
#include "designer/KeyFieldChain.h"
#include "designer/PropertyHelpers.h"
#include "designer/ReportListColumns.h"
#include "designer/records/DesignRecord.h"
#include "foundation/ControlKinds.h"
#include "foundation/ProcessFacts.h"
#include "foundation/XmlItems.h"
#include "platform/Prompt.h"
#include "shell/ChildWindowCombo.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace {

// The name a canvas control is stored with (its own name, renamed or not).
QString storedControlName(const QWidget *control)
{
    // The control is saved into a temporary record and the name is read back from Str1, so the
    // paging lists offer the same text that saving the control's slots produces.
    CDlgFile1 record;
    record.Kind = GetControlKind(control);
    SaveDesignSlots(control, record);
    return record.Str1;
}

// A combo's chosen text, or fallback when nothing is chosen.
QString chosenOr(const QComboBox *combo, const QString &fallback)
{
    // A chosen blank entry counts as a choice and gives an empty string; the fallback applies only
    // at index -1. OnOK can thus tell a reference the user cleared from a list with no selection.
    return combo->currentIndex() >= 0 ? combo->currentText() : fallback;
}

// What each column of the two lists holds in their documents: an ITEM attribute, or (empty) the
// ITEM's text.
const QStringList kRuleColumns = {QString(), QStringLiteral("Logic"), QStringLiteral("Value"),
                                  QStringLiteral("Icon")};
// Entry i belongs to table column i, so this list and the header set on m_pMenu must change
// together. A column missing here would not be saved, because itemsText walks this list and not
// the table. OnAddMenu and OnEditMenu also rely on the first two being the caption and the show
// condition.
const QStringList kMenuColumns = {QStringLiteral("MENU"),        QStringLiteral("ShowCon"),
                                  QStringLiteral("ACCEPT"),      QStringLiteral("SENDCON"),
                                  QStringLiteral("MESSAGETYPE"), QStringLiteral("MESSAGEPAR"),
                                  QString()};

} // namespace

CIconGridProperty::CIconGridProperty(CIconView *iconView, CDlgView *view, QWidget *parent)
    : QDialog(parent), m_pIconView(iconView), m_pView(view)
{
    setObjectName(QStringLiteral("400"));
    setWindowTitle(QStringLiteral("图形表格属性"));
    // These small factories give each widget its object name and make the dialog its parent, so Qt
    // deletes the widgets together with the dialog.
    auto line = [this](const char *id) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(id));
        return edit;
    };
    auto combo = [this](const char *id) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(id));
        return c;
    };
    auto text = [this](const char *id) {
        auto *edit = new QPlainTextEdit(this);
        edit->setObjectName(QString::fromLatin1(id));
        return edit;
    };
    auto check = [this](const char *id, const char *label) {
        auto *box = new QCheckBox(QString::fromUtf8(label), this);
        box->setObjectName(QString::fromLatin1(id));
        return box;
    };
    auto button = [this](const char *id, const char *label, void (CIconGridProperty::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(label), this);
        b->setObjectName(QString::fromLatin1(id));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line
        // edit could then press one of these list buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_pName = line("name");
    m_pRefresh = line("refreshSeconds");
    m_pTitleField = line("titleField");
    m_pPositionField = line("positionField");
    m_pIconSize = combo("iconSize");
    m_pIconSize->addItems({QStringLiteral("16*16"), QStringLiteral("32*32"),
                           QStringLiteral("48*48"), QStringLiteral("128*128")});
    m_pLayout = check("layout", "布局");
    m_pTileWidth = line("tileWidth");
    m_pTileHeight = line("tileHeight");
    m_pSpaceX = line("spaceX");
    m_pSpaceY = line("spaceY");
    m_pBackPicture = combo("backPicture");
    m_pInfoTip = text("infoTip");
    m_pSql = text("sql");
    // Focus changes of the edit arrive in eventFilter, which refreshes the key lists. The
    // textChanged handler merely raises a flag, so the statement is not queried at every
    // keystroke.
    m_pSql->installEventFilter(this);
    connect(m_pSql, &QPlainTextEdit::textChanged, this, [this] { m_bSqlChanged = true; });
    const char *keyIds[4] = {"key1", "key2", "key3", "key4"};
    for (int i = 0; i < 4; ++i)
        m_pKeys[i] = combo(keyIds[i]);
    m_pTable = line("table");
    m_pParamWindow = combo("paramWindow");
    m_pDefaultParams = line("defaultParams");
    m_pPageSize = line("pageSize");
    m_pRecordCount = combo("recordCountCtrl");
    m_pPageCount = combo("pageCountCtrl");
    m_pPageIndex = combo("pageIndexCtrl");
    m_pHidden = check("hidden", "控件隐藏");
    m_pParamSource = combo("paramSource");
    // ParamSource stores the entry's position, 0 for 参数窗口 and 1 for 工作窗口; reordering the entries
    // would change the meaning of stored designs.
    m_pParamSource->addItems({QStringLiteral("参数窗口"), QStringLiteral("工作窗口")});
    m_pRules = new QTableWidget(this);
    m_pRules->setObjectName(QStringLiteral("iconRules"));
    StyleReportList(m_pRules);
    SetReportColumns(m_pRules, {{QStringLiteral("字段"), 80}, {QStringLiteral("比较符"), 80},
                                {QStringLiteral("条件值"), 80}, {QStringLiteral("图标"), 80}});
    m_pMessages = new BehaviourListPanel(
        BehaviourKind::MsgQueue, QStringLiteral("messages"),
        {QStringLiteral("addMessage"), QStringLiteral("增")},
        {QStringLiteral("editMessage"), QStringLiteral("改")},
        {QStringLiteral("deleteMessage"), QStringLiteral("删")}, this);
    AttachEntryEditor(m_pMessages, view);
    m_pMenu = new QTableWidget(this);
    m_pMenu->setObjectName(QStringLiteral("menuItems"));
    StyleReportList(m_pMenu);
    SetReportColumns(m_pMenu, {{QStringLiteral("菜单项目"), 80}, {QStringLiteral("显示条件"), 80},
                               {QStringLiteral("接收控件"), 80}, {QStringLiteral("发送条件"), 80},
                               {QStringLiteral("消息类型"), 80}, {QStringLiteral("消息参数"), 80},
                               {QStringLiteral("表达式"), 120}});
    // A click copies the row's caption and condition into the two edits, because OnEditMenu takes
    // both from there and not from the row.
    connect(m_pMenu, &QTableWidget::cellClicked, this,
            [this](int row, int) { OnMenuClicked(row); });
    m_pMenuCaption = line("menuCaption");
    m_pMenuCondition = line("menuCondition");
    // Field and control names fit their lists.
    for (QComboBox *c : {m_pKeys[0], m_pKeys[1], m_pKeys[2], m_pKeys[3], m_pParamWindow,
                         m_pRecordCount, m_pPageCount, m_pPageIndex})
        c->setMinimumWidth(110);
    for (QLineEdit *edit : {m_pMenuCaption, m_pMenuCondition})
        edit->setMinimumWidth(90);

    // 基本控制
    auto *basicBox = new QGroupBox(QStringLiteral("基本控制"), this);
    auto *basic = new QGridLayout(basicBox);
    auto label = [this](const char *t) { return new QLabel(QString::fromUtf8(t), this); };
    basic->addWidget(label("控件名称"), 0, 0);
    basic->addWidget(m_pName, 0, 1);
    basic->addWidget(label("定时刷新"), 0, 2);
    auto *refreshRow = new QHBoxLayout;
    refreshRow->addWidget(m_pRefresh);
    refreshRow->addWidget(label("秒"));
    basic->addLayout(refreshRow, 0, 3);
    basic->addWidget(label("标题字段"), 1, 0);
    basic->addWidget(m_pTitleField, 1, 1);
    basic->addWidget(label("位置字段"), 1, 2);
    basic->addWidget(m_pPositionField, 1, 3);
    basic->addWidget(label("图标大小"), 2, 0);
    basic->addWidget(m_pIconSize, 2, 1);
    basic->addWidget(m_pLayout, 2, 3);
    basic->addWidget(label("按钮宽度"), 3, 0);
    basic->addWidget(m_pTileWidth, 3, 1);
    basic->addWidget(label("按钮高度"), 3, 2);
    basic->addWidget(m_pTileHeight, 3, 3);
    basic->addWidget(label("水平间距"), 4, 0);
    basic->addWidget(m_pSpaceX, 4, 1);
    basic->addWidget(label("垂直间距"), 4, 2);
    basic->addWidget(m_pSpaceY, 4, 3);
    basic->addWidget(label("背景图片"), 5, 0);
    basic->addWidget(m_pBackPicture, 5, 1, 1, 3);
    basic->addWidget(label("信息提示"), 6, 0);
    basic->addWidget(m_pInfoTip, 6, 1, 1, 3);
    // 数据源
    auto *sourceBox = new QGroupBox(QStringLiteral("数据源"), this);
    auto *source = new QGridLayout(sourceBox);
    source->addWidget(m_pSql, 0, 0, 1, 4);
    const char *keyLabels[4] = {"第一主键", "第二主键", "第三主键", "第四主键"};
    for (int i = 0; i < 4; ++i) {
        // Two label and combo pairs go on each grid row, below the SQL edit in row 0. For i = 2
        // this gives row 1 + 2/2 = 2 with columns 0 and 1, for i = 3 row 2 with columns 2 and 3.
        source->addWidget(label(keyLabels[i]), 1 + i / 2, (i % 2) * 2);
        source->addWidget(m_pKeys[i], 1 + i / 2, (i % 2) * 2 + 1);
    }
    source->addWidget(label("数据源表"), 3, 0);
    source->addWidget(m_pTable, 3, 1);
    source->addWidget(label("参数窗口 "), 3, 2);
    source->addWidget(m_pParamWindow, 3, 3);
    source->addWidget(label("默认参数"), 4, 0);
    source->addWidget(m_pDefaultParams, 4, 1, 1, 3);
    source->addWidget(label("每页记录"), 5, 0);
    source->addWidget(m_pPageSize, 5, 1);
    source->addWidget(label("总记录数"), 5, 2);
    source->addWidget(m_pRecordCount, 5, 3);
    source->addWidget(label("总 页 数"), 6, 0);
    source->addWidget(m_pPageCount, 6, 1);
    source->addWidget(label("当 前 页"), 6, 2);
    source->addWidget(m_pPageIndex, 6, 3);
    // The three lists.
    auto listBox = [&](const char *title, QWidget *list, QList<QPushButton *> buttons) {
        auto *group = new QGroupBox(QString::fromUtf8(title), this);
        auto *layout = new QVBoxLayout(group);
        layout->addWidget(list);
        // A list passed without buttons gets no button row: the message panel is given its own
        // three, and the menu's row is added to the group's layout further down.
        if (buttons.isEmpty())
            return group;
        auto *row = new QHBoxLayout;
        row->addStretch();
        for (QPushButton *b : buttons)
            row->addWidget(b);
        layout->addLayout(row);
        return group;
    };
    QGroupBox *rulesBox = listBox("图标规则(返回文件名称)", m_pRules,
                                  {button("addRule", "增", &CIconGridProperty::OnAddRule),
                                   button("editRule", "改", &CIconGridProperty::OnEditRule),
                                   button("deleteRule", "删", &CIconGridProperty::OnDeleteRule)});
    QGroupBox *messagesBox = listBox("消息触发", m_pMessages, {});
    QGroupBox *menuBox = listBox("右键菜单", m_pMenu, {});
    auto *menuEdits = new QHBoxLayout;
    menuEdits->addWidget(label("菜单项名称"));
    menuEdits->addWidget(m_pMenuCaption);
    menuEdits->addWidget(label("显示条件"));
    menuEdits->addWidget(m_pMenuCondition);
    menuEdits->addWidget(button("addMenu", "增", &CIconGridProperty::OnAddMenu));
    menuEdits->addWidget(button("editMenu", "改", &CIconGridProperty::OnEditMenu));
    menuEdits->addWidget(button("deleteMenu", "删", &CIconGridProperty::OnDeleteMenu));
    // The static_cast relies on listBox giving every group a QVBoxLayout; another layout type
    // there would make this cast invalid.
    static_cast<QVBoxLayout *>(menuBox->layout())->addLayout(menuEdits);

    auto *note = label("说明:1标题字段为用来显示在图标下面的标题所在字段.2位置字段是用来存放图标位置方案的"
                       "字段,文本型.默认参数字段格式如:车牌号=0001&&型号=小车");
    note->setWordWrap(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pHidden);
    bottom->addWidget(label("参数来源"));
    bottom->addWidget(m_pParamSource);
    bottom->addStretch();
    const OkCancelRow buttons = MakeOkCancelRow(this);
    connect(buttons.ok, &QPushButton::clicked, this, &CIconGridProperty::OnOK);
    bottom->addLayout(buttons.layout);

    auto *left = new QVBoxLayout;
    left->addWidget(basicBox);
    left->addWidget(sourceBox);
    auto *right = new QVBoxLayout;
    right->addWidget(rulesBox);
    right->addWidget(messagesBox);
    right->addWidget(menuBox);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(note);
    layout->addLayout(bottom);
}

bool CIconGridProperty::Run(QWidget *control, CDlgView *view)
{
    auto *iconView = qobject_cast<CIconView *>(control);
    // A missing control or one of another class fails the cast, and no dialog is built for it.
    if (!iconView)
        return false;
    CIconGridProperty dialog(iconView, view, view);
    return dialog.DoModal() == 1;
}

int CIconGridProperty::DoModal()
{
    // The widgets are filled just before the dialog is shown. OnOK accepts only after it has
    // written, so a result of 1 means the control holds the new values.
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CIconGridProperty::OnInitDialog()
{
    CIconView *v = m_pIconView;
    // The controls that can show the paging figures: labels, edits and drop-down lists.
    for (QComboBox *paging : {m_pRecordCount, m_pPageCount, m_pPageIndex}) {
        paging->clear();
        // The blank first entry lets the user remove a reference. Each list must be complete
        // before SelectExactText looks for the stored names below.
        paging->addItem(QString());
        if (m_pView)
            for (const CtrlEntry &entry : std::as_const(m_pView->ControlList)) {
                // An entry without a control gets kind -1, which keeps GetControlKind from being
                // called with null and leaves the entry out of the list.
                const int kind = entry.control ? GetControlKind(entry.control) : -1;
                if (kind == CK_STATIC || kind == CK_EDIT || kind == CK_LISTBOX)
                    paging->addItem(storedControlName(entry.control));
            }
    }
    SelectExactText(m_pRecordCount, v->RecordCountCtrl);
    SelectExactText(m_pPageCount, v->PageCountCtrl);
    SelectExactText(m_pPageIndex, v->PageIndexCtrl);
    FillChildWindowCombo(m_pParamWindow, m_pView ? m_pView->NodeId : -1);

    m_pName->setText(v->Name);
    m_pRefresh->setText(QString::number(v->RefreshSeconds));
    // The statement must be in the edit before loadKeyLists runs, since that method reads m_pSql
    // and not the control. Setting it also fires textChanged, which is why the flag is cleared at
    // the end of this method.
    m_pSql->setPlainText(v->Sql);
    m_pInfoTip->setPlainText(v->InfoTip);
    m_pTitleField->setText(v->TitleField);
    m_pTileWidth->setText(QString::number(v->TileWidth));
    m_pTileHeight->setText(QString::number(v->TileHeight));
    m_pSpaceX->setText(QString::number(v->SpaceX));
    m_pSpaceY->setText(QString::number(v->SpaceY));
    m_pPositionField->setText(v->PositionField);
    m_pTable->setText(v->TableName);
    m_pDefaultParams->setText(v->DefaultParams);
    loadKeyLists();

    m_pHidden->setChecked(v->Hidden != 0);
    // Backgrounds: the .jpg files of the picture folder, whatever the case of their extension.
    m_pBackPicture->clear();
    m_pBackPicture->addItem(QString());
    // QDir matches name filters without regard to case unless QDir::CaseSensitive is set, so one
    // pattern also finds .JPG files. Only the bare file name is listed and stored, not its folder.
    m_pBackPicture->addItems(QDir(g_process.ProgramDir + QStringLiteral("/Res"))
                                 .entryList({QStringLiteral("*.jpg")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase));
    SelectExactText(m_pBackPicture, v->BackPicture);
    SelectExactText(m_pIconSize, v->IconSize);
    SelectExactText(m_pParamWindow, v->ParamWindow);
    m_pLayout->setChecked(v->Layout != 0);
    // A stored value outside the list, such as 2 with two entries, is shown as no selection.
    m_pParamSource->setCurrentIndex(v->ParamSource >= 0 && v->ParamSource < m_pParamSource->count()
                                        ? v->ParamSource
                                        : -1);
    m_pPageSize->setText(QString::number(v->PageSize));

    m_pMessages->Load(v->MessageQueue);
    loadItems(m_pMenu, kMenuColumns, v->MenuItems);
    loadItems(m_pRules, kRuleColumns, v->IconRules);
    // Filling the SQL edit raised the flag although the user changed nothing. Cleared here, it
    // spares a second query when the edit is left unedited.
    m_bSqlChanged = false;
}

// Rebuilds the four key combos from the columns of the statement now in the edit. Runs once on
// opening and again from OnSqlLeft after a change. The selections come from the control's stored
// KeyFields each time, so picks made in the combos since opening are not carried over.
void CIconGridProperty::loadKeyLists()
{
    for (QComboBox *key : m_pKeys) {
        key->clear();
        key->addItem(QString());
        // Adding the first item to an empty combo selects it, so the index is put back to -1 to
        // mean that nothing is chosen.
        key->setCurrentIndex(-1);
    }
    QStringList columns;
    m_bColumnsKnown = QueryStatementColumnNames(m_pSql->toPlainText(), &columns);
    // When the columns cannot be found out, the combos keep just their blank entry with no
    // selection, and the false flag makes OnOK leave the stored keys alone.
    if (!m_bColumnsKnown)
        return;
    for (QComboBox *key : m_pKeys) {
        key->addItems(columns);
        key->setCurrentIndex(-1);
    }
    // The stored chain is split by position: "id;line" offers "id" to the first combo and "line"
    // to the second, leaving the other two unselected. Parts after the fourth are ignored.
    const QStringList parts = m_pIconView->KeyFields.split(QLatin1Char(';'));
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        SelectExactText(m_pKeys[i], parts[i]);
}

// Replaces the table's rows with the ITEM elements of a stored document, one row per item with its
// cells in the order of the column names. An empty document, or one that ReadXmlItems refuses,
// leaves the table without rows.
void CIconGridProperty::loadItems(QTableWidget *list, const QStringList &columns,
                                  const QString &document)
{
    list->setRowCount(0);
    QList<XmlItem> items;
    if (document.isEmpty() || !ReadXmlItems(document, &items))
        return;
    for (const XmlItem &item : std::as_const(items)) {
        QStringList cells;
        for (const QString &name : columns)
            cells << (name.isEmpty() ? item.text : item.attribute(name));
        appendRow(list, cells);
    }
}

// The reverse of loadItems: writes the rows as ITEM elements inside Contents. A rule row of state,
// =, 1 and a.ico becomes an ITEM with Logic "=", Value "1" and Icon "a.ico" whose text is state.
// An empty table gives an empty string instead of a document without items, and loadItems reads
// that back as no rows.
QString CIconGridProperty::itemsText(QTableWidget *list, const QStringList &columns) const
{
    if (list->rowCount() == 0)
        return QString();
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Contents"));
    for (int row = 0; row < list->rowCount(); ++row) {
        const QStringList cells = rowCells(list, row);
        w.writeStartElement(QStringLiteral("ITEM"));
        // The text cell is held back until the loop ends, because QXmlStreamWriter accepts
        // attributes only directly after the start element. In the rule list the text column comes
        // first, so writing it at once would close the tag too early.
        QString itemText;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].isEmpty())
                itemText = cells[i];
            else
                w.writeAttribute(columns[i], cells[i]);
        }
        WriteXmlText(w, itemText);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return text;
}

void CIconGridProperty::appendRow(QTableWidget *list, const QStringList &cells)
{
    const int row = list->rowCount();
    // The row has to exist before setRow fills it, as QTableWidget ignores items set outside its
    // rows.
    list->insertRow(row);
    setRow(list, row, cells);
}

// Overwrites a whole row. Columns beyond the given cells get an empty item, so old text never
// remains there; setItem takes ownership of the new item and deletes the one it replaces.
void CIconGridProperty::setRow(QTableWidget *list, int row, const QStringList &cells)
{
    for (int column = 0; column < list->columnCount(); ++column)
        list->setItem(row, column,
                      new QTableWidgetItem(column < cells.size() ? cells[column] : QString()));
}

// Returns one string for each table column, with an empty one where no item exists. Callers index
// the result directly, for example cells[3] for a rule's icon, and depend on this full length.
QStringList CIconGridProperty::rowCells(QTableWidget *list, int row) const
{
    QStringList cells;
    for (int column = 0; column < list->columnCount(); ++column)
        cells << (list->item(row, column) ? list->item(row, column)->text() : QString());
    return cells;
}

// Gives the table's current row, or -1 when there is none, which is the one value the edit and
// delete handlers test for.
int CIconGridProperty::markedRow(QTableWidget *list) const
{
    const int row = list->currentRow();
    return row >= 0 && row < list->rowCount() ? row : -1;
}

void CIconGridProperty::box(const QString &text, unsigned style)
{
    platform::prompt().messageBox(this, text, QString(), style);
}

// The rule dialog is handed the statement as it stands in the edit, saved or not. With an empty
// statement the command does nothing, and the row is added only when the dialog returns 1.
void CIconGridProperty::OnAddRule()
{
    const QString sql = m_pSql->toPlainText();
    if (sql.isEmpty())
        return;
    CIconSitch rule(this);
    rule.Sql = sql;
    if (rule.DoModal() == 1)
        appendRow(m_pRules, {rule.Field, rule.Logic, rule.Value, rule.Icon});
}

// Both conditions are checked before the dialog opens, the marked row first, and each has its own
// message. The dialog starts with the row's four cells, and the row is rewritten only after it
// returns 1.
void CIconGridProperty::OnEditRule()
{
    const int row = markedRow(m_pRules);
    if (row < 0)
        return box(QStringLiteral("请选择行"));
    const QString sql = m_pSql->toPlainText();
    if (sql.isEmpty())
        return box(QStringLiteral("当前数据源为空，无法进行图标编辑"));
    const QStringList cells = rowCells(m_pRules, row);
    CIconSitch rule(this);
    rule.Sql = sql;
    rule.Field = cells[0];
    rule.Logic = cells[1];
    rule.Value = cells[2];
    rule.Icon = cells[3];
    if (rule.DoModal() == 1)
        setRow(m_pRules, row, {rule.Field, rule.Logic, rule.Value, rule.Icon});
}

void CIconGridProperty::OnDeleteRule()
{
    const int row = markedRow(m_pRules);
    if (row < 0)
        return box(QStringLiteral("请选择行"));
    // Only an explicit yes removes the row; any other answer keeps it. The control still has the
    // rule until OnOK writes the table back.
    if (platform::prompt().messageBox(this, QStringLiteral("是否删除当前行?"), QString(),
                                      platform::MB_YESNO)
        == platform::IDYES)
        m_pRules->removeRow(row);
}

void CIconGridProperty::OnAddMenu()
{
    if (m_pMenuCaption->text().isEmpty())
        return box(QStringLiteral("请先输入菜单项名称!"));
    // Five cells for a new entry, in the order of kMenuColumns from ACCEPT on: receiver, send
    // condition, message type, parameter and expression. Together with the caption and condition
    // in front they fill the seven columns of m_pMenu.
    QStringList message{QString(), QStringLiteral("-1"), QStringLiteral("-1"), QString(), QString()};
    if (!EditMessageRow(this, m_pView, &message))
        return;
    appendRow(m_pMenu, QStringList{m_pMenuCaption->text(), m_pMenuCondition->text()} + message);
}

void CIconGridProperty::OnEditMenu()
{
    const int row = markedRow(m_pMenu);
    if (row < 0)
        return;
    // Dropping the caption and the show condition leaves the five message cells that
    // EditMessageRow also gets from OnAddMenu. If it returns false, the row stays as it was,
    // including these first two cells.
    QStringList message = rowCells(m_pMenu, row).mid(2);
    if (!EditMessageRow(this, m_pView, &message))
        return;
    // Caption and condition are taken from the two edits, so text typed there reaches the row only
    // through this command.
    setRow(m_pMenu, row, QStringList{m_pMenuCaption->text(), m_pMenuCondition->text()} + message);
}

void CIconGridProperty::OnDeleteMenu()
{
    // Unlike a rule, a menu row goes without a question, and with no row marked the command ends
    // silently.
    const int row = markedRow(m_pMenu);
    if (row >= 0)
        m_pMenu->removeRow(row);
}

void CIconGridProperty::OnMenuClicked(int row)
{
    if (row < 0 || row >= m_pMenu->rowCount())
        return;
    const QStringList cells = rowCells(m_pMenu, row);
    m_pMenuCaption->setText(cells[0]);
    m_pMenuCondition->setText(cells[1]);
}

// Reacts when the SQL edit loses the focus and then passes the event on with the base class's
// answer, so the edit still handles its own focus change.
bool CIconGridProperty::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pSql && event->type() == QEvent::FocusOut)
        OnSqlLeft();
    return QDialog::eventFilter(watched, event);
}

void CIconGridProperty::OnSqlLeft()
{
    // Leaving the edit without a change runs no query, which also keeps the key choices, since
    // loadKeyLists would reset them to the stored ones.
    if (!m_bSqlChanged)
        return;
    loadKeyLists();
    m_bSqlChanged = false;
}

void CIconGridProperty::OnOK()
{
    // All six numbers are read into locals before the first assignment to the control. If one of
    // them fails, the method returns with the dialog still open and nothing written, so the
    // control never ends up half updated.
    int refresh = 0, tileWidth = 0, tileHeight = 0, spaceX = 0, spaceY = 0, pageSize = 0;
    if (!ReadIntegerEntry(m_pRefresh, &refresh) || !ReadIntegerEntry(m_pTileWidth, &tileWidth)
        || !ReadIntegerEntry(m_pTileHeight, &tileHeight) || !ReadIntegerEntry(m_pSpaceX, &spaceX)
        || !ReadIntegerEntry(m_pSpaceY, &spaceY) || !ReadIntegerEntry(m_pPageSize, &pageSize))
        return;
    CIconView *v = m_pIconView;
    v->Name = m_pName->text();
    v->RefreshSeconds = refresh;
    v->Sql = m_pSql->toPlainText();
    v->InfoTip = m_pInfoTip->toPlainText();
    v->BackPicture = chosenOr(m_pBackPicture, QString());
    v->TitleField = m_pTitleField->text();
    v->TileWidth = tileWidth;
    v->TileHeight = tileHeight;
    // With no size chosen, for instance because the stored one is not in the list, 32*32 is
    // stored.
    v->IconSize = chosenOr(m_pIconSize, QStringLiteral("32*32"));
    v->SpaceX = spaceX;
    v->SpaceY = spaceY;
    v->PositionField = m_pPositionField->text();
    v->TableName = m_pTable->text();
    // Keys can only be chosen from known columns: without them the stored keys stay.
    if (m_bColumnsKnown)
        v->KeyFields = KeyFieldChain(m_pKeys);
    // With no selection the stored window name stays, so a window absent from the list is not
    // lost; choosing another entry replaces it. The three paging names below follow the same rule.
    v->ParamWindow = chosenOr(m_pParamWindow, v->ParamWindow);
    v->DefaultParams = m_pDefaultParams->text();
    v->Layout = m_pLayout->isChecked() ? 1 : 0;
    v->Hidden = m_pHidden->isChecked() ? 1 : 0;
    v->ParamSource = m_pParamSource->currentIndex();
    v->PageSize = pageSize;
    v->RecordCountCtrl = chosenOr(m_pRecordCount, v->RecordCountCtrl);
    v->PageCountCtrl = chosenOr(m_pPageCount, v->PageCountCtrl);
    v->PageIndexCtrl = chosenOr(m_pPageIndex, v->PageIndexCtrl);
    v->MessageQueue = m_pMessages->Text();
    // Each table is written with the same column list that loadItems used to fill it; swapping the
    // two lists would put cells under the wrong attribute names.
    v->MenuItems = itemsText(m_pMenu, kMenuColumns);
    v->IconRules = itemsText(m_pRules, kRuleColumns);
    accept();
}
