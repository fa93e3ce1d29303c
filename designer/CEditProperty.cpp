/*
 * Runs a modal dialog that edits one edit box of the designer canvas. EditEditProperties hands
 * over the control and the view, then DoModal fills the widgets from the control's stored members
 * and waits for the user. The assisted-input lists are built by refreshAssistLists from the column
 * names of the stored lookup query, which is why OnTest stores the typed query before it asks for
 * a rebuild. OnOK goes the other way and turns the widgets back into numbers, separated lists and
 * XML on the control. The edit box and the view have to be set before DoModal.
 */
#include "designer/CEditProperty.h"

#include "controls/CEditCh.h"
#include "controls/CEditListCtrl.h"
#include "controls/CStaticCh.h"
#include "controls/CTabCtrlTemplate.h"
#include "designer/BehaviourEditors.h"
#include "designer/BehaviourListPanel.h"
#include "designer/CDlgView.h"
#include "designer/PropertyFields.h"
#include "designer/PropertyHelpers.h"
#include "foundation/ControlKinds.h"
#include "foundation/XmlItems.h"
#include "panel/CMyLog.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace {

// The replacement table's columns and the format list's columns.
enum { kEditReplacedColumn = 0, kEditSourceColumn = 1 };
// Column 0 is the key by which stored formats find their row; the other three columns are saved as
// the WIDTH, PRECISION and DATEFORMAT attributes.
enum { kEditFormatField = 0, kEditFormatWidth = 1, kEditFormatPrecision = 2, kEditFormatDate = 3 };
// The modes of the replacement combo.
enum { kEditModeNone = 0, kEditModeUnique = 1, kEditModeIdCard = 2 };

// The kinds whose controls the replacement table can fill (labels only when they submit).
bool editTakesReplacement(const QWidget *control)
{
    switch (GetControlKind(control)) {
    case CK_EDIT:
    case CK_RICHEDIT:
    case CK_CHECK:
    case CK_LISTBOX:
    case CK_DATETIME:
    case CK_PICTURE:
    case CK_OLE:
        return true;
    // The cast result is used without a null test, so a control of kind CK_STATIC has to be a
    // CStaticCh.
    case CK_STATIC:
        return qobject_cast<const CStaticCh *>(control)->ControlRole == 1;
    default:
        return false;
    }
}

// An editable report list in the colours of the behaviour lists.
CEditListCtrl *editFormatList(const QString &id, const QStringList &titles, const QList<int> &widths,
                            QWidget *parent)
{
    auto *list = new CEditListCtrl(parent);
    list->setObjectName(id);
    StyleReportList(list);
    list->setColumnCount(int(titles.size()));
    // The list class keeps its own column count besides the widget's, so both are set from the
    // same titles.
    list->m_nColumnCount = int(titles.size());
    list->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
    list->m_bEditLabels = true;
    // Column 0 names the target control or the query field, and stored settings are matched by
    // that text, so the user may not edit it.
    list->m_ReadOnlyColumns = {0};
    return list;
}

// Gives the new row an item in every column. Cells beyond the end of the list become empty
// strings: one field name in the four-column format list yields that name and three blanks.
void editAppendRow(CEditListCtrl *list, const QStringList &cells)
{
    const int row = list->rowCount();
    list->insertRow(row);
    for (int column = 0; column < list->columnCount(); ++column)
        list->setItem(row, column, new QTableWidgetItem(cells.value(column)));
}

// The check-list item the stored display field names: the item of that exact text, else of that
// text in other case, else the first that begins with it; null when none does.
QListWidgetItem *editDisplayFieldItem(QListWidget *list, const QString &field)
{
    // Two full passes, so an exact match further down wins over a looser one higher up. For the
    // items "id_no" and "ID", the field "id" fails the case-sensitive pass and then matches "ID",
    // not the prefix match "id_no".
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().compare(field, cs) == 0)
                return list->item(i);
    // An empty field would match the first item here, so the caller drops empty parts before
    // asking.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(field, Qt::CaseInsensitive))
            return list->item(i);
    return nullptr;
}

} // namespace

// The chosen text itself is stored in the replacement pairs, not its position. Reordering the list
// leaves stored designs intact, while a changed spelling would differ from what they hold.
QStringList IdCardFieldNames()
{
    return {QStringLiteral("姓名"),     QStringLiteral("性别"),         QStringLiteral("民族"),
            QStringLiteral("出生年月"), QStringLiteral("身份证号码"),   QStringLiteral("地址"),
            QStringLiteral("签发机构"), QStringLiteral("有效起始时间"), QStringLiteral("有效终止时间"),
            QStringLiteral("照片")};
}

// Builds the widgets and the layout without touching an edit box; OnInitDialog loads the values
// later. The combos are filled before their change signals are connected, so none of the slots run
// during construction.
CEditProperty::CEditProperty(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("197"));
    setWindowTitle(QStringLiteral("EDIT属性设置"));

    m_pName = NamedLineEdit(this, QStringLiteral("1010"));
    // The position of an item is the number stored on the edit box, so the order of these lists is
    // part of the saved data. "只读" is the third item here and is stored as 2 in m_nState.
    m_pStartState = NamedDropList(this, QStringLiteral("1028"), {QStringLiteral("有效"), QStringLiteral("无效"), QStringLiteral("只读"),
                                QStringLiteral("密码")});
    m_pHidden = new QCheckBox(QStringLiteral("控件隐藏"), this);
    m_pHidden->setObjectName(QStringLiteral("1039"));
    m_pDataType = NamedDropList(this, QStringLiteral("1026"), {QStringLiteral("文本"), QStringLiteral("数字")});
    m_pRole = NamedDropList(this, QStringLiteral("1013"), {QStringLiteral("提交"), QStringLiteral("仅显示")});
    m_pSaveFirst = new QCheckBox(QStringLiteral("前排保存"), this);
    m_pSaveFirst->setObjectName(QStringLiteral("1040"));
    m_pRange = NamedDropList(this, QStringLiteral("1027"), {QStringLiteral("不约束"), QStringLiteral(">0"), QStringLiteral(">=0"),
                           QStringLiteral("<>0"), QStringLiteral("<0"), QStringLiteral("<=0")});
    m_pDefault = NamedLineEdit(this, QStringLiteral("1011"));
    m_pAllowNull = new QCheckBox(QStringLiteral("允许为空"), this);
    m_pAllowNull->setObjectName(QStringLiteral("1017"));
    m_pMessages = new BehaviourListPanel(BehaviourKind::MsgQueue, QStringLiteral("1000"),
                                         {QStringLiteral("1002"), QStringLiteral("增加")},
                                         {QStringLiteral("1003"), QStringLiteral("编辑")},
                                         {QStringLiteral("1004"), QStringLiteral("删除")}, this);
    m_pQuery = NamedTextEdit(this, QStringLiteral("1012"));
    m_pCountQuery = NamedTextEdit(this, QStringLiteral("1014"));
    auto *test = new QPushButton(QStringLiteral("执行测试"), this);
    test->setObjectName(QStringLiteral("1006"));
    // Push buttons in a QDialog are auto-default and take over the Enter key while focused; this
    // keeps Enter from running the query.
    test->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, &CEditProperty::OnTest);
    m_pShowFields = new QListWidget(this);
    m_pShowFields->setObjectName(QStringLiteral("1001"));
    m_pReplacements = editFormatList(QStringLiteral("1063"),
                                   {QStringLiteral("被替字段"), QStringLiteral("替换字段")}, {62, 62},
                                   this);
    // The item order has to match the kEditMode values, because the current index is compared with
    // them and stored as m_nReplaceMode.
    m_pMode = NamedDropList(this, QStringLiteral("1024"), {QString(), QStringLiteral("唯一自动替换"), QStringLiteral("读取身份证")});
    m_pFormats = editFormatList(QStringLiteral("1022"),
                              {QStringLiteral("字段"), QStringLiteral("列宽度"), QStringLiteral("列精度"),
                               QStringLiteral("日期格式")},
                              {80, 80, 80, 80}, this);
    m_pFormats->SetColumnComboItems(kEditFormatPrecision,
                                    {QString(), QStringLiteral("1"), QStringLiteral("2"),
                                     QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                     QStringLiteral("6")});
    m_pFormats->SetColumnComboItems(kEditFormatDate, {QString(), QStringLiteral("日期"),
                                                  QStringLiteral("日期时间"), QStringLiteral("时间")});
    m_pReplacements->SetColumnComboItems(kEditSourceColumn, {QString()});

    auto *basics = new QGridLayout;
    // Puts a label at the given column and its field one column to the right, so the two pairs of
    // a row start at columns 0 and 2, and the stretch set below goes to the field columns 1 and 3.
    auto place = [&](int row, int column, const QString &label, QWidget *field) {
        basics->addWidget(new QLabel(label, this), row, column);
        basics->addWidget(field, row, column + 1);
    };
    place(0, 0, QStringLiteral("控件名称:"), m_pName);
    place(0, 2, QStringLiteral("默认值:"), m_pDefault);
    place(1, 0, QStringLiteral("启动状态:"), m_pStartState);
    place(1, 2, QStringLiteral("接受数据:"), m_pDataType);
    place(2, 0, QStringLiteral("控件作为:"), m_pRole);
    place(2, 2, QStringLiteral("取值范围:"), m_pRange);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_pHidden);
    checks->addWidget(m_pSaveFirst);
    checks->addWidget(m_pAllowNull);
    checks->addStretch();
    basics->addLayout(checks, 3, 0, 1, 4);
    basics->setColumnStretch(1, 1);
    basics->setColumnStretch(3, 1);

    auto *assist = new QGroupBox(QStringLiteral("辅助录入:"), this);
    auto *assistLayout = new QGridLayout(assist);
    m_pQuery->setFixedHeight(60);
    m_pCountQuery->setFixedHeight(40);
    assistLayout->addWidget(new QLabel(QStringLiteral("查询SQL:"), assist), 0, 0);
    assistLayout->addWidget(m_pQuery, 0, 1, 1, 3);
    assistLayout->addWidget(new QLabel(QStringLiteral("记录数SQL:"), assist), 1, 0);
    assistLayout->addWidget(m_pCountQuery, 1, 1, 1, 2);
    assistLayout->addWidget(test, 1, 3);
    assistLayout->addWidget(new QLabel(QStringLiteral("显示字段:"), assist), 2, 0);
    assistLayout->addWidget(new QLabel(QStringLiteral("替换字段:"), assist), 2, 1);
    assistLayout->addWidget(m_pMode, 2, 2);
    assistLayout->addWidget(m_pShowFields, 3, 0);
    assistLayout->addWidget(m_pReplacements, 3, 1, 1, 3);
    assistLayout->addWidget(new QLabel(QStringLiteral("字段显示格式:"), assist), 4, 0, 1, 4);
    assistLayout->addWidget(m_pFormats, 5, 0, 1, 4);

    auto *ok = new QPushButton(QStringLiteral("应用"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CEditProperty::OnOK);
    auto *cancel = new QPushButton(QStringLiteral("退出"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *left = new QVBoxLayout;
    left->addLayout(basics);
    left->addWidget(TitledGroup(this, QStringLiteral("当文本改变时,发送如下消息:"), m_pMessages));
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(assist, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    resize(900, 520);

    // The value range applies to numbers, which are item 1 of the data type list; for text or no
    // selection the combo is disabled.
    connect(m_pDataType, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_pRange->setEnabled(index == 1); });
    // A change of mode rebuilds the lists and, when a lookup query is stored, puts the stored
    // queries back into their boxes.
    connect(m_pMode, &QComboBox::currentIndexChanged, this, [this] { refreshAssistLists(true); });
}

// Returns 1 when the dialog was accepted and 2 otherwise. The message panel gets its entry editor
// before OnInitDialog loads the messages into it.
int CEditProperty::DoModal()
{
    AttachEntryEditor(m_pMessages, m_pView);
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 2;
}

void CEditProperty::OnInitDialog()
{
    // Setting the mode below would otherwise start refreshAssistLists, and with it a query, for
    // each change of index. The lists are built once by the direct call further down.
    const QSignalBlocker blockMode(m_pMode);
    m_pMode->setCurrentIndex(kEditModeNone);
    m_pRange->setCurrentIndex(0);
    // The target rows have to exist before refreshAssistLists runs, because the stored
    // replacements are written into rows already there.
    fillReplacementRows();
    if (m_pEdit) {
        const CEditCh &e = *m_pEdit;
        // A stored value outside a list selects nothing, and OK then keeps it.
        auto select = [](QComboBox *combo, int value) {
            // Takes the value if it is a position in the list and otherwise clears the selection.
            // For the three modes, 2 selects "读取身份证" while 3 or a negative number selects nothing.
            combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
        };
        select(m_pDataType, e.m_nDataType);
        select(m_pStartState, e.m_nState);
        select(m_pMode, e.m_nReplaceMode);
        select(m_pRole, e.ControlRole);
        select(m_pRange, e.m_nRange);
        m_pAllowNull->setChecked(e.m_nAllowEmpty == 1);
        m_pHidden->setChecked(e.m_nHidden == 1);
        m_pSaveFirst->setChecked(e.SaveFirst == 1);
        m_pName->setText(e.m_strName);
        m_pDefault->setText(e.m_strDefault);
    }
    refreshAssistLists(true);
    // Set directly because the combo sends no signal when its index stays the same. With no edit
    // box the range stays disabled.
    m_pRange->setEnabled(m_pEdit && m_pEdit->m_nDataType == 1);
    if (m_pEdit)
        m_pMessages->Load(m_pEdit->m_strMessages);
}

void CEditProperty::fillReplacementRows()
{
    m_pReplacements->setRowCount(0);
    if (!m_pEdit || !m_pView)
        return;
    // Only the window and tab pages hand their controls to the lookup: an edit box in a group
    // box gets no rows.
    QWidget *container = m_pEdit->parentWidget();
    if (container != m_pView->DesignedWindow() && !qobject_cast<CTabCtrlTemplate *>(container))
        return;
    const QList<CtrlEntry> *list = m_pView->ContainerList(container);
    if (!list)
        return;
    // Entries without a live control are skipped, and the source column starts blank. The edit
    // box's own entry is not excluded, so it is judged by its kind like the others.
    for (const CtrlEntry &entry : *list)
        if (entry.control && editTakesReplacement(entry.control))
            editAppendRow(m_pReplacements, {entry.name, QString()});
}

// Works from the query stored on the edit box, not from the text in the query box, so a typed
// query has to be stored before it can take effect here. Ticks, formats and replacement sources
// are then laid over the fresh lists by name, and stored settings for a field the query no longer
// returns find no row.
void CEditProperty::refreshAssistLists(bool showStored)
{
    const int mode = m_pMode->currentIndex();
    // Index -1 means the stored mode was outside the list; the lists are then left as they are.
    if (mode < 0 || !m_pEdit)
        return;
    const CEditCh &e = *m_pEdit;
    // The card supplies a fixed set of fields, so no query is run and the display list and format
    // rows stay empty. The leading blank choice lets a target go without a source.
    if (mode == kEditModeIdCard) {
        m_pQuery->clear();
        m_pShowFields->clear();
        m_pFormats->setRowCount(0);
        m_pReplacements->SetColumnComboItems(kEditSourceColumn, QStringList{QString()} + IdCardFieldNames());
        applyStoredReplacements();
        return;
    }
    // Without a stored query there are no column names to list, and the boxes and lists keep their
    // contents.
    if (e.m_strLookupSql.isEmpty())
        return;
    m_pShowFields->clear();
    m_pFormats->setRowCount(0);
    if (showStored) {
        m_pQuery->setPlainText(e.m_strLookupSql);
        m_pCountQuery->setPlainText(e.m_strLookupCountSql);
    }
    // The designer's query runs as written, its parameters filled with neutral values; a failed
    // request leaves the lists empty (the request path reports it).
    QStringList fields;
    QueryStatementColumnNames(e.m_strLookupSql, &fields);
    for (const QString &field : std::as_const(fields)) {
        auto *item = new QListWidgetItem(field, m_pShowFields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The format rows follow the same field order as the check list, with blank width,
        // precision and date format until a stored format is found.
        editAppendRow(m_pFormats, {field});
    }
    // Formats are matched to rows by exact field name, not by position, so they survive a query
    // whose columns were reordered. The row loop does not stop at the first match: two result
    // columns of the same name both receive the format.
    QList<XmlItem> formats;
    if (!e.m_strFieldFormats.isEmpty() && ReadXmlItems(e.m_strFieldFormats, &formats))
        for (const XmlItem &format : std::as_const(formats))
            for (int row = 0; row < m_pFormats->rowCount(); ++row)
                if (m_pFormats->GetCellText(row, kEditFormatField) == format.text) {
                    m_pFormats->SetCellText(format.attribute(QStringLiteral("WIDTH")), row, kEditFormatWidth);
                    m_pFormats->SetCellText(format.attribute(QStringLiteral("PRECISION")), row,
                                            kEditFormatPrecision);
                    m_pFormats->SetCellText(format.attribute(QStringLiteral("DATEFORMAT")), row,
                                            kEditFormatDate);
                }
    // Each stored name ticks at most one item; one that matches nothing is passed over.
    for (const QString &field : e.m_strDisplayFields.split(u';', Qt::SkipEmptyParts))
        if (QListWidgetItem *item = editDisplayFieldItem(m_pShowFields, field))
            item->setCheckState(Qt::Checked);
    applyStoredReplacements();
    m_pReplacements->SetColumnComboItems(kEditSourceColumn, QStringList{QString()} + fields);
}

// Reads the text written by replacementsText, pairs of target and source joined by semicolons, and
// fills the source cell of rows whose target name matches exactly. Targets without a row are
// ignored.
void CEditProperty::applyStoredReplacements()
{
    for (const QString &pair : m_pEdit->m_strReplacements.split(u';', Qt::SkipEmptyParts)) {
        // Splits at the first equals sign. "Name=cust;Tel" sets the source of Name to "cust" and
        // blanks that of Tel, and "A=b=c" gives the target A and the source "b=c".
        const int equals = pair.indexOf(u'=');
        const QString target = equals < 0 ? pair : pair.left(equals);
        const QString source = equals < 0 ? QString() : pair.mid(equals + 1);
        for (int row = 0; row < m_pReplacements->rowCount(); ++row)
            if (m_pReplacements->GetCellText(row, kEditReplacedColumn) == target)
                m_pReplacements->SetCellText(source, row, kEditSourceColumn);
    }
}

// Stores the query and rebuilds the lists from it. The record-count query is not stored here; that
// waits for OnOK.
void CEditProperty::OnTest()
{
    const int mode = m_pMode->currentIndex();
    if (mode < 0 || !m_pEdit)
        return;
    // The card mode uses no lookup query, so a typed one is discarded and the stored one is left
    // alone.
    if (mode == kEditModeIdCard) {
        m_pQuery->clear();
        return;
    }
    // Stored at once, so the design counts as changed even when the dialog is left with "退出".
    const QString query = m_pQuery->toPlainText();
    // The design is marked as changed when the text really differs, so testing the same query
    // twice does not mark it again.
    if (m_pEdit->m_strLookupSql != query) {
        m_pEdit->m_strLookupSql = query;
        if (m_pView)
            m_pView->Modified = 1;
    }
    // The boxes keep what was typed: only the lists are rebuilt.
    refreshAssistLists(false);
}

// Joins the ticked fields in list order, not in the order they were ticked.
QString CEditProperty::displayFieldsText() const
{
    QStringList checked;
    for (int i = 0; i < m_pShowFields->count(); ++i) {
        const QListWidgetItem *item = m_pShowFields->item(i);
        if (item->checkState() == Qt::Checked && !item->text().isEmpty())
            checked << item->text();
    }
    return checked.join(u';');
}

// A target whose source is blank is left out, so choosing the blank entry removes that
// replacement. With Name set to "cust" and Tel blank the result is "Name=cust".
QString CEditProperty::replacementsText() const
{
    QStringList pairs;
    for (int row = 0; row < m_pReplacements->rowCount(); ++row) {
        const QString source = m_pReplacements->GetCellText(row, kEditSourceColumn);
        if (!source.isEmpty())
            pairs << m_pReplacements->GetCellText(row, kEditReplacedColumn) + u'=' + source;
    }
    return pairs.join(u';');
}

// Writes an outer ITEM element that holds one ITEM per format row, with the field name as its
// text. Rows with no format set are written too, so the result is never empty, even without rows.
QString CEditProperty::fieldFormatsText() const
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ITEM"));
    for (int row = 0; row < m_pFormats->rowCount(); ++row) {
        w.writeStartElement(QStringLiteral("ITEM"));
        // The attributes come before the text because QXmlStreamWriter accepts them only directly
        // after the start element.
        w.writeAttribute(QStringLiteral("WIDTH"), m_pFormats->GetCellText(row, kEditFormatWidth));
        w.writeAttribute(QStringLiteral("PRECISION"), m_pFormats->GetCellText(row, kEditFormatPrecision));
        w.writeAttribute(QStringLiteral("DATEFORMAT"), m_pFormats->GetCellText(row, kEditFormatDate));
        WriteXmlText(w, m_pFormats->GetCellText(row, kEditFormatField));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return text;
}

// Checks the name first, so a refusal leaves the edit box untouched and the dialog open. After
// that the widgets are copied to the edit box and the dialog closes as accepted.
void CEditProperty::OnOK()
{
    const QString name = m_pName->text();
    if (name.isEmpty()) {
        RefuseInput(this, QStringLiteral("控件名称不能为空"));
        return;
    }
    if (!m_pEdit) {
        accept();
        return;
    }
    CEditCh &e = *m_pEdit;
    // A list with nothing selected keeps the stored value.
    auto take = [](const QComboBox *combo, int *value) {
        if (combo->currentIndex() >= 0)
            *value = combo->currentIndex();
    };
    take(m_pDataType, &e.m_nDataType);
    take(m_pStartState, &e.m_nState);
    e.m_nAllowEmpty = m_pAllowNull->isChecked() ? 1 : 0;
    e.m_strName = name;
    e.m_strDefault = m_pDefault->text();

    // Cleared first so that nothing from an earlier mode survives. The branches below put back
    // what the chosen mode uses: the ID-card mode ends with the replacements alone, and an empty
    // query in the other modes leaves all five blank.
    e.m_strLookupSql.clear();
    e.m_strLookupCountSql.clear();
    e.m_strDisplayFields.clear();
    e.m_strReplacements.clear();
    e.m_strFieldFormats.clear();

    take(m_pMode, &e.m_nReplaceMode);
    take(m_pRole, &e.ControlRole);
    e.m_nHidden = m_pHidden->isChecked() ? 1 : 0;
    take(m_pRange, &e.m_nRange); // also while the range is disabled for text
    e.SaveFirst = m_pSaveFirst->isChecked() ? 1 : 0;

    // The combo is read rather than m_nReplaceMode, which may still hold a stored value outside
    // the list. With nothing selected the index is -1 and neither branch applies.
    const int mode = m_pMode->currentIndex();
    const QString query = m_pQuery->toPlainText();
    if ((mode == kEditModeNone || mode == kEditModeUnique) && !query.isEmpty()) {
        e.m_strLookupSql = query;
        e.m_strLookupCountSql = m_pCountQuery->toPlainText();
        e.m_strDisplayFields = displayFieldsText();
        e.m_strReplacements = replacementsText();
        e.m_strFieldFormats = fieldFormatsText();
    } else if (mode == kEditModeIdCard) {
        e.m_strReplacements = replacementsText();
    }
    e.m_strMessages = m_pMessages->Text();
    accept();
}

// Returns false for a null pointer or a control of another class, without opening a dialog. False
// after "退出" does not mean that nothing changed, since "执行测试" may already have stored a new query
// and marked the view.
bool EditEditProperties(QWidget *control, CDlgView *view)
{
    auto *edit = qobject_cast<CEditCh *>(control);
    if (!edit)
        return false;
    CEditProperty dialog(view);
    dialog.m_pEdit = edit;
    dialog.m_pView = view;
    return dialog.DoModal() == 1;
}
