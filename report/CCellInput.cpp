/*
 * Appends a row of equally wide cells to a band, built from checked field names of a data source.
 * The choices build on one another: ChooseSourceBand supplies the data sources, ChooseSource
 * queries the fields of one of them, and OnOK turns the checked fields into cells of the target
 * band. The source band only helps to find data sources; the cells go to the target band. Nothing
 * is written to the page before all choices have been checked.
 */
#include "report/CCellInput.h"

#include "platform/Prompt.h"
#include "report/CReportView.h"
#include "report/ReportDesignPainter.h"
#include "report/ReportDesignSources.h"
#include "report/core/CReportPage.h"
#include "report/core/ReportCodes.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A new cell's height in an imported row: 8 mm.
constexpr int kImportedCellHeight = 800;

} // namespace

CCellInput::CCellInput(CReportView *view, CReportPage *page, int parentNodeId, QWidget *parent)
    : QDialog(parent), m_pView(view), m_pPage(page), m_nParentNodeId(parentNodeId)
{
    setObjectName(QStringLiteral("277"));
    setWindowTitle(QStringLiteral("导入单元格"));
    const auto combo = [this](int id) {
        auto *list = new QComboBox(this);
        list->setObjectName(QString::number(id));
        return list;
    };
    m_pSourceBands = combo(1002);
    m_pTargetBands = combo(1005);
    m_pSources = combo(1004);
    m_pTypes = combo(1003);
    // The item data, not the text, is what OnOK tests: 1 makes field cells, 0 plain text cells.
    m_pTypes->addItem(QStringLiteral("文本"), 0);
    m_pTypes->addItem(QStringLiteral("字段"), 1);
    m_pFields = new QListWidget(this);
    m_pFields->setObjectName(QStringLiteral("1000"));
    m_pTitle = new QCheckBox(QStringLiteral("带前导标题"), this);
    m_pTitle->setObjectName(QStringLiteral("1016"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("来源区段"), m_pSourceBands);
    form->addRow(QStringLiteral("数据源"), m_pSources);
    form->addRow(QStringLiteral("导入区段"), m_pTargetBands);
    form->addRow(QStringLiteral("导入类型"), m_pTypes);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pFields);
    layout->addWidget(m_pTitle);
    layout->addLayout(buttons.layout);
    connect(m_pSourceBands, &QComboBox::activated, this, &CCellInput::ChooseSourceBand);
    connect(m_pSources, &QComboBox::activated, this, &CCellInput::ChooseSource);
    connect(buttons.ok, &QPushButton::clicked, this, &CCellInput::OnOK);
}

int CCellInput::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CCellInput::OnInitDialog()
{
    m_pSourceBands->clear();
    m_pTargetBands->clear();
    for (const auto &band : m_pPage->Bands) {
        QString label = DesignBandLabel(band->Kind);
        // Bands of a kind without a design label are not offered at all, neither as source nor as
        // target.
        if (label.isEmpty())
            continue;
        label.chop(2); // without the "->" of the band's own label
        m_pSourceBands->addItem(label, band->Kind);
        m_pTargetBands->addItem(label, band->Kind);
    }
    // A combo box selects its first item by itself when it is filled. Clearing the selection makes
    // the user choose, and lets OnOK detect a missing choice by index -1.
    m_pSourceBands->setCurrentIndex(-1);
    m_pTargetBands->setCurrentIndex(-1);
    m_pTypes->setCurrentIndex(-1);
}

// The data sources of every source band chosen so far are offered together.
void CCellInput::ChooseSourceBand(int index)
{
    // Needed when the method is called from code; after a click the index is already set.
    // setCurrentIndex does not emit activated, so this does not call itself.
    m_pSourceBands->setCurrentIndex(index);
    if (index < 0)
        return;
    const int kind = m_pSourceBands->itemData(index).toInt();
    for (const auto &band : m_pPage->Bands) {
        if (band->Kind != kind)
            continue;
        // The row grid comes first, then the attached grids. For RowCtrl "A" and AttachCtrls
        // "B;;C" the list gains A, B and C.
        if (!band->RowCtrl.isEmpty())
            m_pSources->addItem(band->RowCtrl);
        for (const QString &name : band->AttachCtrls.split(u';', Qt::SkipEmptyParts))
            m_pSources->addItem(name);
        break;
    }
    // Filling the empty list selected its first entry, though no field query has run for it yet.
    m_pSources->setCurrentIndex(-1);
}

// The fields of every data source chosen so far are offered together.
void CCellInput::ChooseSource(int index)
{
    m_pSources->setCurrentIndex(index);
    const QString name = m_pSources->currentText();
    // A negative parent node id means there is no window to look the source up in, so the query is
    // skipped and no fields appear.
    if (name.isEmpty() || m_nParentNodeId < 0)
        return;
    for (const SourceField &field : QuerySourceFields(WindowSourceSql(m_nParentNodeId, name))) {
        auto *item = new QListWidgetItem(field.name, m_pFields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Checks type, target band, fields and source in that order. The first one missing brings its
// message and leaves the dialog open with the page untouched.
void CCellInput::OnOK()
{
    QStringList fields;
    for (int i = 0; i < m_pFields->count(); ++i)
        if (m_pFields->item(i)->checkState() == Qt::Checked && !m_pFields->item(i)->text().isEmpty())
            fields << m_pFields->item(i)->text();
    const auto warn = [this](const QString &text) {
        platform::prompt().messageBox(this, text, QStringLiteral("警告"), platform::MB_OK);
    };
    if (m_pTypes->currentIndex() < 0)
        return warn(QStringLiteral("请选择导入类型"));
    if (m_pTargetBands->currentIndex() < 0)
        return warn(QStringLiteral("请选择导入区段"));
    if (fields.isEmpty())
        return warn(QStringLiteral("请选择导入字段"));
    if (m_pSources->currentIndex() < 0)
        return warn(QStringLiteral("请选择数据源"));
    const int kind = m_pTargetBands->currentData().toInt();
    CReportBand *target = nullptr;
    for (const auto &band : m_pPage->Bands)
        if (band->Kind == kind) {
            target = band.get();
            break;
        }
    if (!target)
        return;
    // The row starts at 0, or directly below the current cell if that cell belongs to the target
    // band. A current cell ending at -800 gives new cells from -800 to -1600.
    int y = 0;
    if (m_pView && m_pView->CurBand == target && m_pView->CurCell)
        y = m_pView->CurCell->Rect.bottom;
    const bool titles = m_pTitle->isChecked();
    // n cannot be 0, because an empty field list has already returned. Titles double the cell
    // count: three fields in a band 19000 wide give n = 6 and w = 3166, and the division leaves 4
    // units free at the right.
    const int n = int(fields.size()) * (titles ? 2 : 1);
    const int w = (target->Rect.right - target->Rect.left) / n;
    const bool asField = m_pTypes->currentData().toInt() == 1;
    const QString source = m_pSources->currentText();
    int x = 0;
    for (const QString &field : fields) {
        if (titles) {
            auto title = std::make_unique<CReportCell>();
            title->Rect = {x, y, x + w, y - kImportedCellHeight};
            title->Name = field;
            title->Type = CELL_TEXT;
            // The band takes ownership. A title goes in just before its value, so both the order
            // in Cells and the x positions read title, value, title, value.
            target->Cells.push_back(std::move(title));
            x += w;
        }
        auto value = std::make_unique<CReportCell>();
        value->Rect = {x, y, x + w, y - kImportedCellHeight};
        if (asField) {
            // The source selected at OK goes into each field cell of the row. A text cell only
            // carries the field's name as its own text.
            value->SourceCtrl = source;
            value->Field = field;
            value->Type = CELL_FIELD;
        } else {
            value->Name = field;
            value->Type = CELL_TEXT;
        }
        target->Cells.push_back(std::move(value));
        x += w;
    }
    accept();
}
