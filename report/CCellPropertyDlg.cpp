/*
 * Loads one report cell into controls, lets the user change them and writes them back on OK. The
 * type rules the rest: onTypeChanged enables the matching controls, resets their values and lists
 * the data sources; a source then fills the fields, and a field's type picks the list of formats.
 * Loading has to follow the same order, because each step clears what depends on it. Colours, font
 * and picture bypass OnOK and go straight into the cell, which ChangedAtOnce records. A combo box
 * without a selection mostly means that the cell keeps its value.
 */
#include "report/CCellPropertyDlg.h"

#include "data/Base64.h"
#include "platform/Prompt.h"
#include "report/DesignDialogParts.h"
#include "report/ReportDesignSources.h"
#include "report/core/CReportPage.h"
#include "report/core/ReportCodes.h"
#include "shell/OkCancelRow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The type number is the index, so 13 gives "图像". The empty label at 17 keeps "行序号" at 18; a
// number outside 0 to 18 gives an empty string instead of reading past the table.
QString cellTypeLabel(int type)
{
    static const char *const kLabels[] = {"文本",   "字段",   "字段序号名", "字段序号值", "行列字段值",
                                          "线条",   "日期",   "日期时间",   "时间",       "页码",
                                          "总页数", "总合计", "总平均",     "图像",       "查询",
                                          "页合计", "页平均", "",           "行序号"};
    return type >= 0 && type <= 18 ? QString::fromUtf8(kLabels[type]) : QString();
}

// Which controls a type enables: field, row, column, rule, query, data source.
struct TypeControls {
    bool field, row, column, rule, query, source;
};

// The flags follow the field order of TypeControls. Types without a case, and the -1 of an empty
// selection, get everything disabled.
TypeControls controlsOf(int type)
{
    switch (type) {
    case CELL_FIELD: return {true, false, false, true, false, true};
    case CELL_FIELD_NAME_AT:
    case CELL_FIELD_VALUE_AT: return {false, false, true, true, false, true};
    case CELL_ROW_COL_VALUE: return {true, true, true, true, false, true};
    case CELL_DATE:
    case CELL_DATETIME:
    case CELL_TIME:
    case CELL_PAGE_NO:
    case CELL_PAGE_COUNT: return {false, false, false, true, false, false};
    case CELL_TOTAL_SUM:
    case CELL_TOTAL_AVG:
    case CELL_PAGE_SUM:
    case CELL_PAGE_AVG: return {true, false, false, true, false, true};
    case CELL_QUERY: return {false, false, false, true, true, false};
    case CELL_ROW_NO: return {false, false, false, true, true, true};
    default: return {false, false, false, false, false, false};
    }
}

bool isAmountType(int type)
{
    return type == CELL_TOTAL_SUM || type == CELL_TOTAL_AVG || type == CELL_PAGE_SUM
        || type == CELL_PAGE_AVG;
}

bool isDateFormatType(int type)
{
    switch (type) {
    case CELL_FIELD:
    case CELL_FIELD_VALUE_AT:
    case CELL_ROW_COL_VALUE:
    case CELL_DATE:
    case CELL_DATETIME:
    case CELL_TIME:
    case CELL_QUERY:
    case CELL_ROW_NO:
    case CELL_FIELD_NAME_AT: // the type change offers date formats to 2 and 3 alike
        return true;
    default: return false;
    }
}

} // namespace

// The last digit of the kind decides, so the bands of extra detail groups, such as 13 and 23,
// offer the same types. Kinds without a case share the default list.
QList<int> CCellPropertyDlg::OfferedTypes(int bandKind)
{
    switch (bandKind % 10) {
    case BAND_PAGE_HEADER: return {0, 1, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16};
    case BAND_REPORT_HEADER: return {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 18};
    case BAND_DETAIL: return {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 18};
    case BAND_PAGE_FOOTER: return {0, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16};
    default: return {0, 5, 6, 7, 8, 11, 12, 13, 14};
    }
}

CCellPropertyDlg::CCellPropertyDlg(CReportPage *page, CReportBand *band, CReportCell *cell,
                                   int parentNodeId, QWidget *parent)
    : QDialog(parent), m_pPage(page), m_pBand(band), m_pCell(cell), m_nParentNodeId(parentNodeId)
{
    setObjectName(QStringLiteral("251"));
    setWindowTitle(QStringLiteral("单元格设置"));
    const auto combo = [this](int id) {
        auto *list = new QComboBox(this);
        list->setObjectName(QString::number(id));
        return list;
    };
    const auto line = [this](int id) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        return e;
    };
    m_pName = line(1028);
    m_pTypes = combo(1002);
    m_pSources = combo(1003);
    m_pFields = combo(1007);
    m_pFormats = combo(1024);
    m_pFormatLabel = new QLabel(this);
    m_pFormatLabel->setObjectName(QStringLiteral("1052"));
    m_pTotalNotice = new QLabel(ListFooterTotalText(), this);
    m_pTotalNotice->setObjectName(QStringLiteral("1053"));
    m_pTotalNotice->setWordWrap(true);
    m_pTotalNotice->setStyleSheet(QStringLiteral("color: #b00000"));
    m_pTotalNotice->hide();
    m_pRule = new QPlainTextEdit(this);
    m_pRule->setObjectName(QStringLiteral("1026"));
    m_pQuery = new QPlainTextEdit(this);
    m_pQuery->setObjectName(QStringLiteral("1027"));
    for (QPlainTextEdit *text : {m_pRule, m_pQuery})
        text->setMaximumHeight(60);

    // The line edits made inside these calls are kept in no member. They are found again through
    // edit() by their object name, so the numbers here must match those used there.
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("单元格名称"), m_pName);
    form->addRow(QStringLiteral("单元格类型"), m_pTypes);
    form->addRow(QStringLiteral("数据源控件"), m_pSources);
    form->addRow(QStringLiteral("字段"), m_pFields);
    form->addRow(QStringLiteral("引用行"), line(1011));
    form->addRow(QStringLiteral("引用列"), line(1012));
    form->addRow(m_pFormatLabel, m_pFormats);
    form->addRow(QStringLiteral("精度"), line(1023));
    auto *rectBox = new QGroupBox(QStringLiteral("位置矩形"), this);
    auto *rectGrid = new QGridLayout(rectBox);
    const QList<QPair<int, QString>> sides{{1019, QStringLiteral("左")}, {1020, QStringLiteral("右")},
                                           {1021, QStringLiteral("上")}, {1022, QStringLiteral("下")}};
    // Two sides to a row, each a label and an edit: left and right land in row 0, top and bottom
    // in row 1, with the second pair starting at column 2.
    for (int i = 0; i < sides.size(); ++i) {
        rectGrid->addWidget(new QLabel(sides[i].second, rectBox), i / 2, (i % 2) * 2);
        rectGrid->addWidget(line(sides[i].first), i / 2, (i % 2) * 2 + 1);
    }
    m_style = MakeCellStyleControls(this);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pTotalNotice);
    layout->addWidget(rectBox);
    layout->addWidget(new QLabel(QStringLiteral("显示规则(JavaScript)"), this));
    layout->addWidget(m_pRule);
    layout->addWidget(new QLabel(QStringLiteral("查询语句(SQL)"), this));
    layout->addWidget(m_pQuery);
    layout->addLayout(m_style.layout);
    layout->addLayout(buttons.layout);

    connect(m_pTypes, &QComboBox::activated, this, &CCellPropertyDlg::onTypeChanged);
    connect(m_pSources, &QComboBox::activated, this, [this] {
        if (!m_pSources->currentText().isEmpty())
            fillFields(m_pSources->currentText());
    });
    connect(m_pFields, &QComboBox::activated, this, &CCellPropertyDlg::onFieldChanged);
    // Colours, font and picture change the cell at once.
    connect(m_style.backColour, &QPushButton::clicked, this, [this] {
        if (m_pCell && ChooseCellColour(this, &m_pCell->BackColor))
            ChangedAtOnce = 1;
    });
    connect(m_style.lineColour, &QPushButton::clicked, this, [this] {
        if (m_pCell && ChooseCellColour(this, &m_pCell->LineColor))
            ChangedAtOnce = 1;
    });
    connect(m_style.font, &QPushButton::clicked, this, [this] {
        if (!m_pCell)
            return;
        // The cell's face name is the only part of its font that the font dialog starts from.
        QFont chosen(m_pCell->Font.GetLogFont().FaceName());
        if (!platform::prompt().chooseFont(this, &chosen))
            return;
        SetChosenFont(m_pCell->Font, chosen);
        ChangedAtOnce = 1;
    });
    connect(m_style.picture, &QPushButton::clicked, this, [this] {
        QByteArray bytes;
        // An empty picture is ignored, so the cell keeps both its picture and its type.
        if (!m_pCell || !ChooseCellPicture(this, &bytes) || bytes.isEmpty())
            return;
        m_pCell->Picture = EncodeBase64(bytes);
        m_pCell->Type = CELL_IMAGE;
        ChangedAtOnce = 1;
        // Without this, OnOK would write the type selected before and undo the change to an image
        // cell. Since setCurrentIndex does not emit activated, onTypeChanged does not run and the
        // other controls keep their contents.
        m_pTypes->setCurrentIndex(m_pTypes->findData(CELL_IMAGE));
    });
    connect(buttons.ok, &QPushButton::clicked, this, &CCellPropertyDlg::OnOK);
}

// Searches all descendants, so it also finds the edits inside the rectangle box. An id that no
// edit carries gives null, and the callers use the result without a test.
QLineEdit *CCellPropertyDlg::edit(int id) const
{
    return findChild<QLineEdit *>(QString::number(id));
}

int CCellPropertyDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// Replaces the format list and leaves nothing selected, so a caller that wants a format shown must
// select it afterwards. The item data is the number stored in the cell's Format, and its meaning
// depends on the list: 1 is "日期时间", "货币大写" or "显示名称".
void CCellPropertyDlg::setFormats(FormatChoice choice)
{
    m_pFormats->clear();
    m_pFormats->setEnabled(choice != FormatNone);
    switch (choice) {
    case FormatDate:
        m_pFormatLabel->setText(QStringLiteral("请选择日期时间格式:"));
        m_pFormats->addItem(QStringLiteral("日期"), 0);
        m_pFormats->addItem(QStringLiteral("日期时间"), 1);
        m_pFormats->addItem(QStringLiteral("时间"), 2);
        break;
    case FormatAmount:
        m_pFormatLabel->setText(QStringLiteral("如需数据计算,可选择:"));
        m_pFormats->addItem(QString(), 0);
        m_pFormats->addItem(QStringLiteral("货币大写"), 1);
        m_pFormats->addItem(QStringLiteral("中文大写"), 2);
        break;
    case FormatPicture:
        m_pFormatLabel->setText(QStringLiteral("请选择图像显示方式:"));
        m_pFormats->addItem(QString(), 0);
        m_pFormats->addItem(QStringLiteral("显示名称"), 1);
        m_pFormats->addItem(QStringLiteral("显示图像"), 2);
        break;
    case FormatNone: m_pFormatLabel->clear(); break;
    }
    m_pFormats->setCurrentIndex(-1);
}

// Gives -1 when no type is selected, which matches none of the types the callers test for.
int CCellPropertyDlg::selectedType() const
{
    return m_pTypes->currentIndex() >= 0 ? m_pTypes->currentData().toInt() : -1;
}

// Appends the row grid first and then the attached grids, skipping empty names. Names already in
// the list are not filtered out.
void CCellPropertyDlg::addBandSources(const CReportBand &band, QStringList *names) const
{
    for (const QString &name : QStringList{band.RowCtrl} + band.AttachCtrls.split(u';'))
        if (!name.isEmpty())
            names->append(name);
}

QString CCellPropertyDlg::ListFooterTotalText()
{
    return QStringLiteral("清单报表的表尾只取主表格当前行的值,不合计清单的各行:"
                          "清单各行的总合计、总平均请放在明细尾(区段属性中勾选“明细尾”)");
}

// Resets whatever depends on the type, including the rule, the query and the row and column
// references. Anything loaded from the cell must therefore be set after this call. With no type
// selected all the dependent controls are disabled.
void CCellPropertyDlg::onTypeChanged()
{
    const int type = selectedType();
    // The notice appears only for a total or average in the report footer of a list report.
    m_pTotalNotice->setVisible((type == CELL_TOTAL_SUM || type == CELL_TOTAL_AVG) && m_pBand && m_pPage
                               && m_pBand->Kind == BAND_REPORT_FOOTER && m_pPage->ReportType == REPORT_LIST);
    QStringList sources;
    if (m_pBand)
        addBandSources(*m_pBand, &sources);
    const TypeControls on = controlsOf(type);
    m_pFields->setEnabled(on.field);
    edit(1011)->setEnabled(on.row);
    edit(1012)->setEnabled(on.column);
    m_pRule->setEnabled(on.rule);
    m_pQuery->setEnabled(on.query);
    m_pSources->setEnabled(on.source);
    setFormats(isAmountType(type) ? FormatAmount
                                  : (isDateFormatType(type) ? FormatDate : FormatNone));
    m_pFields->setCurrentIndex(-1);
    // A disabled edit still has to hold an integer, since OnOK parses it too.
    edit(1011)->setText(QStringLiteral("-1"));
    edit(1012)->setText(QStringLiteral("-1"));
    m_pRule->clear();
    m_pQuery->clear();
    // A total may also use the grids of the band it sums up: a detail footer adds those of the
    // detail band, a report footer those of the report header. For other bands related is -1 and
    // nothing is added.
    if ((type == CELL_TOTAL_SUM || type == CELL_TOTAL_AVG) && m_pBand && m_pPage) {
        const int related = m_pBand->Kind == BAND_DETAIL_FOOTER
            ? BAND_DETAIL
            : (m_pBand->Kind == BAND_REPORT_FOOTER ? BAND_REPORT_HEADER : -1);
        for (const auto &band : m_pPage->Bands)
            if (related >= 0 && band->Kind == related)
                addBandSources(*band, &sources);
    }
    if ((type == CELL_PAGE_SUM || type == CELL_PAGE_AVG) && m_pPage) {
        // Page totals drop the band's own grids and take only those of the band that carries the
        // rows: the detail band in a list report, otherwise the report header.
        sources.clear();
        const int related =
            m_pPage->ReportType == REPORT_LIST ? BAND_DETAIL : BAND_REPORT_HEADER;
        for (const auto &band : m_pPage->Bands)
            if (band->Kind == related)
                addBandSources(*band, &sources);
    }
    m_pSources->clear();
    m_pSources->addItems(sources);
    // addItems selects the first entry of an empty list. Left so, OnOK would store a source the
    // user did not pick; -1 keeps the cell's own.
    m_pSources->setCurrentIndex(-1);
    // For the amount types the cell's stored source is looked up again in the new list, so
    // switching between sum and average need not lose it.
    if (isAmountType(type) && m_pCell)
        SelectByPrefix(m_pSources, m_pCell->SourceCtrl, false);
}

// Each entry carries the field's type as item data, which onFieldChanged reads. The old fields go
// first, so a negative parent node id or a query without result leaves the list empty.
void CCellPropertyDlg::fillFields(const QString &source)
{
    m_pFields->clear();
    if (m_nParentNodeId < 0)
        return;
    const QList<SourceField> fields = QuerySourceFields(WindowSourceSql(m_nParentNodeId, source));
    if (fields.isEmpty())
        return;
    // The blank entry lets the user clear the field. Being added first it is also selected at
    // once, so OnOK stores an empty field unless another one is chosen.
    m_pFields->addItem(QString(), 0);
    for (const SourceField &field : fields)
        m_pFields->addItem(field.name, field.type);
}

// Picks the format list from the type number stored with the field. No selection and the blank
// entry both count as 0 and take the default branch. Any earlier format selection is lost, because
// setFormats refills the list.
void CCellPropertyDlg::onFieldChanged()
{
    const int adoType = m_pFields->currentIndex() >= 0 ? m_pFields->currentData().toInt() : 0;
    switch (adoType) {
    case 7:
    case 133:
    case 134:
    case 135: setFormats(FormatDate); break;
    case 128:
    case 204:
    case 205: setFormats(FormatPicture); break;
    default:
        // An ordinary field has no formats of its own, but in a sum or average cell the amount
        // formats still apply.
        setFormats(FormatNone);
        if (isAmountType(selectedType()))
            setFormats(FormatAmount);
        break;
    }
}

// Selecting in code emits no activated signal, so the handler is called by hand. A type the band
// does not offer gives index -1 and so clears the selection.
void CCellPropertyDlg::ChooseType(int type)
{
    m_pTypes->setCurrentIndex(m_pTypes->findData(type));
    onTypeChanged();
}

void CCellPropertyDlg::ChooseSource(const QString &name)
{
    m_pSources->setCurrentIndex(m_pSources->findText(name));
    if (!m_pSources->currentText().isEmpty())
        fillFields(m_pSources->currentText());
}

void CCellPropertyDlg::ChooseField(const QString &name)
{
    m_pFields->setCurrentIndex(m_pFields->findText(name));
    onFieldChanged();
}

// Loads the cell in order of dependence: type, source fields, source, field, and the format near
// the end. Moving onTypeChanged or onFieldChanged later would wipe values that were already
// loaded.
void CCellPropertyDlg::OnInitDialog()
{
    if (!m_pCell || !m_pBand)
        return;
    const CReportCell &cell = *m_pCell;
    m_pTypes->clear();
    for (int type : OfferedTypes(m_pBand->Kind))
        m_pTypes->addItem(cellTypeLabel(type), type);
    // A type the band does not offer stays unselected, so that OK keeps it.
    m_pTypes->setCurrentIndex(m_pTypes->findData(cell.Type));
    onTypeChanged();
    m_pName->setText(cell.Name);
    // Uses the name stored in the cell, so the fields are loaded even if that source is not among
    // those the band offers.
    if (!cell.SourceCtrl.isEmpty())
        fillFields(cell.SourceCtrl);
    SelectByPrefix(m_pSources, cell.SourceCtrl, false);
    // If the stored field is not found the index is -1, and OnOK leaves the cell's field as it is.
    m_pFields->setCurrentIndex(m_pFields->findText(cell.Field, Qt::MatchExactly));
    // Other types keep the format list that onTypeChanged gave them.
    if (cell.Type == CELL_FIELD)
        onFieldChanged();
    edit(1011)->setText(QString::number(cell.RefRow));
    edit(1012)->setText(QString::number(cell.RefCol));
    m_pRule->setPlainText(cell.DisplayRule);
    m_pQuery->setPlainText(cell.QuerySql);
    edit(1019)->setText(QString::number(cell.Rect.left));
    edit(1020)->setText(QString::number(cell.Rect.right));
    // Rectangles run downward with negative y, while the user sees positive distances: a top of
    // -800 is shown as 800, and OnOK turns the sign back.
    edit(1021)->setText(QString::number(-cell.Rect.top));
    edit(1022)->setText(QString::number(-cell.Rect.bottom));
    m_style.setAlign(cell.HAlign, cell.VAlign);
    m_style.left->setChecked(cell.LeftLine != 0);
    m_style.right->setChecked(cell.RightLine != 0);
    m_style.top->setChecked(cell.TopLine != 0);
    m_style.bottom->setChecked(cell.BottomLine != 0);
    m_pFormats->setCurrentIndex(m_pFormats->findData(cell.Format));
    edit(1023)->setText(QString::number(cell.Precision));
}

// Parses all seven numbers before it writes the first member, so a bad entry leaves the cell as it
// was, puts the focus on that edit and keeps the dialog open.
void CCellPropertyDlg::OnOK()
{
    if (!m_pCell)
        return;
    int numbers[7];
    // The positions matter below: 0 and 1 are the row and column references, 2 to 5 are left,
    // right, top and bottom, and 6 is the precision.
    const int ids[7] = {1011, 1012, 1019, 1020, 1021, 1022, 1023};
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        numbers[i] = edit(ids[i])->text().trimmed().toInt(&ok);
        if (!ok) {
            platform::prompt().messageBox(this, QStringLiteral("请输入一个整数。"), QString(),
                                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
            edit(ids[i])->setFocus();
            return;
        }
    }
    CReportCell &cell = *m_pCell;
    cell.Name = m_pName->text();
    // Type, source and field are written only if something is selected, so a stored value that the
    // lists do not offer survives OK.
    if (m_pTypes->currentIndex() >= 0)
        cell.Type = m_pTypes->currentData().toInt();
    if (m_pSources->currentIndex() >= 0)
        cell.SourceCtrl = m_pSources->currentText();
    if (m_pFields->currentIndex() >= 0)
        cell.Field = m_pFields->currentText();
    cell.RefRow = numbers[0];
    cell.RefCol = numbers[1];
    cell.DisplayRule = m_pRule->toPlainText();
    cell.QuerySql = m_pQuery->toPlainText();
    cell.Rect.left = numbers[2];
    cell.Rect.right = numbers[3];
    cell.Rect.top = -numbers[4];
    cell.Rect.bottom = -numbers[5];
    cell.HAlign = m_style.horizontalAlign(cell.HAlign);
    cell.VAlign = m_style.verticalAlign(cell.VAlign);
    cell.LeftLine = m_style.left->isChecked() ? 1 : 0;
    cell.RightLine = m_style.right->isChecked() ? 1 : 0;
    cell.TopLine = m_style.top->isChecked() ? 1 : 0;
    cell.BottomLine = m_style.bottom->isChecked() ? 1 : 0;
    // Unlike the type, source and field, a missing format selection is not kept but stored as 0.
    cell.Format = m_pFormats->currentIndex() >= 0 ? m_pFormats->currentData().toInt() : 0;
    cell.Precision = numbers[6];
    accept();
}
