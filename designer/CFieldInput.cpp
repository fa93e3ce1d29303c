/*
 * Collects the settings for importing a batch of controls and returns them as XML in Result. The
 * user picks where the fields come from: the data sources of the parent node, those of the node
 * itself, or none for a custom import. Choosing an origin lists its sources, choosing a source
 * runs its query and lists the columns, and the ticked columns go into the XML with the layout
 * numbers. ParentId and NodeId have to be set before an origin is chosen, and Result is written
 * just before the dialog accepts.
 */
#include "designer/CFieldInput.h"

#include "data/CDlgFile1.h"
#include "designer/PropertyHelpers.h"
#include "designer/records/NodeDesignReader.h"
#include "foundation/ControlKinds.h"
#include "platform/Prompt.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace {

// Keeps the column's type number on its list item, so OnOK can write it without running the query
// again.
constexpr int kFieldTypeRole = Qt::UserRole;

// The element names of the six size boxes, in box order.
const char *const kSizeElements[6] = {"CAPWID", "CAPHGT", "CTRLWID", "CTRLHGT", "HSIZE", "VSIZE"};

// Walks the records depth first, so sources appear in the order of the children. A grid followed
// by a tab control with a tree on its first page gives the grid, then the tree. Tab controls add
// no source themselves, but their pages are searched at any depth; children of other kinds of
// record are not searched.
void collectSources(const std::vector<std::unique_ptr<CDlgFile1>> &children,
                    QList<CFieldInput::DataSource> *sources)
{
    for (const auto &record : children) {
        if (!record)
            continue;
        // A grid also supplies Str3, which has no counterpart for a tree and stays empty there.
        if (record->Kind == CK_GRID)
            sources->append({0, record->Str2, record->Str3, record->Str1});
        else if (record->Kind == CK_TREE)
            sources->append({0, record->Str2, QString(), record->Str1});
        else if (record->Kind == CK_TABCTRL)
            for (const auto &page : record->Children)
                if (page)
                    collectSources(page->Children, sources);
    }
}

// A number box's integer; false when its text is not one.
bool boxNumber(const QLineEdit *box, int *value)
{
    // Blanks around the number are accepted and so is a minus sign. Empty text, "12px" or a number
    // too large for an int fails and leaves the value as it was.
    bool ok = false;
    const int number = box->text().trimmed().toInt(&ok);
    if (ok)
        *value = number;
    return ok;
}

} // namespace

// Creates the widgets and layout only. The signals of the lists and the origin combo are connected
// in OnInitDialog, after the start values are in place.
CFieldInput::CFieldInput(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("259"));
    setWindowTitle(QStringLiteral("导入控件"));
    m_pLead = new QComboBox(this);
    m_pLead->setObjectName(QStringLiteral("1002"));
    m_pLead->addItems({QStringLiteral("从父节点数据源导入"), QStringLiteral("从本窗口数据源导入"),
                       QStringLiteral("自定义导入")});
    m_pSources = new QListWidget(this);
    m_pSources->setObjectName(QStringLiteral("1000"));
    m_pFields = new QListWidget(this);
    m_pFields->setObjectName(QStringLiteral("1001"));
    m_pAll = new QCheckBox(QStringLiteral("全选"), this);
    m_pAll->setObjectName(QStringLiteral("1039"));
    auto edit = [this](const char *id) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(id));
        return e;
    };
    m_pColumns = edit("1010");
    m_pRows = edit("1011");
    m_pCaptions = new QCheckBox(QStringLiteral("带控件标题"), this);
    m_pCaptions->setObjectName(QStringLiteral("1016"));
    // The order of these boxes is shared with m_nSizes and kSizeElements: caption width and
    // height, control width and height, then the horizontal and vertical gap. The number 1016 is
    // skipped because the caption check box has it.
    const char *const sizeIds[6] = {"1012", "1013", "1014", "1015", "1017", "1018"};
    for (int i = 0; i < 6; ++i)
        m_pNumbers[i] = edit(sizeIds[i]);

    auto *sources = new QGridLayout;
    sources->addWidget(m_pSources, 0, 0);
    sources->addWidget(m_pFields, 0, 1);
    sources->addWidget(m_pAll, 1, 1);
    auto *layoutForm = new QFormLayout;
    layoutForm->addRow(QStringLiteral("导入来源"), m_pLead);
    layoutForm->addRow(QStringLiteral("列数"), m_pColumns);
    layoutForm->addRow(QStringLiteral("行数"), m_pRows);
    layoutForm->addRow(QString(), m_pCaptions);
    layoutForm->addRow(QStringLiteral("标题宽"), m_pNumbers[0]);
    layoutForm->addRow(QStringLiteral("标题高"), m_pNumbers[1]);
    auto *controls = new QGroupBox(QStringLiteral("控件"), this);
    auto *controlForm = new QFormLayout(controls);
    controlForm->addRow(QStringLiteral("控件宽"), m_pNumbers[2]);
    controlForm->addRow(QStringLiteral("控件高"), m_pNumbers[3]);
    auto *gaps = new QGroupBox(QStringLiteral("间隙"), this);
    auto *gapForm = new QFormLayout(gaps);
    gapForm->addRow(QStringLiteral("横向间隙"), m_pNumbers[4]);
    gapForm->addRow(QStringLiteral("纵向间隙"), m_pNumbers[5]);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &CFieldInput::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(layoutForm);
    layout->addLayout(sources);
    layout->addWidget(controls);
    layout->addWidget(gaps);
    layout->addLayout(buttons.layout);
}

int CFieldInput::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CFieldInput::OnInitDialog()
{
    // No source chosen, both lists empty.
    m_pLead->setCurrentIndex(-1);
    m_pSources->clear();
    m_pFields->clear();
    m_pRows->setText(QString::number(m_nRows));
    m_pColumns->setText(QString::number(m_nColumns));
    m_pCaptions->setChecked(false);
    for (int i = 0; i < 6; ++i)
        m_pNumbers[i]->setText(QString::number(m_nSizes[i]));
    // The dialog can be run more than once, and a unique connection keeps a slot from being called
    // twice for one signal after the second run.
    connect(m_pLead, &QComboBox::currentIndexChanged, this, &CFieldInput::OnSelectLead,
            Qt::UniqueConnection);
    connect(m_pSources, &QListWidget::currentRowChanged, this, &CFieldInput::OnSelectSource,
            Qt::UniqueConnection);
    connect(m_pAll, &QCheckBox::toggled, this, &CFieldInput::OnSelectAll, Qt::UniqueConnection);
}

// Returns a reference so that OnSelectLead can fill the stored list in place. Any number but 0
// yields the node's own list, so callers check for 0 or 1 first.
QList<CFieldInput::DataSource> &CFieldInput::sourcesOf(int lead)
{
    return lead == 0 ? m_ParentSources : m_OwnSources;
}

// Returns an empty list when the node cannot be read or its type is neither 2 nor 5. The root's
// own source comes first, if its Int7 is not negative, followed by those of its children.
QList<CFieldInput::DataSource> CFieldInput::LoadDataSources(int nodeId)
{
    QList<DataSource> sources;
    int nodeType = -1;
    const auto root = ReadNodeRoot(nodeId, &nodeType);
    if (!root || (nodeType != 2 && nodeType != 5))
        return sources;
    if (root->Int7 >= 0)
        sources.append({0, root->Str3, root->Str4, root->Str1});
    collectSources(root->Children, &sources);
    return sources;
}

void CFieldInput::OnSelectLead()
{
    // Clearing and filling the list moves its current row. With the signals blocked, that does not
    // start OnSelectSource and its query.
    const QSignalBlocker blocker(m_pSources);
    m_pSources->clear();
    m_pFields->clear();
    const int lead = m_pLead->currentIndex();
    if (lead == 0 || lead == 1) {
        m_pSources->setEnabled(true);
        m_pFields->setEnabled(true);
        // The row count can be edited for the custom import alone, but OnOK still reads and checks
        // the disabled box.
        m_pRows->setEnabled(false);
        // Each node's sources are loaded once per dialog run.
        QList<DataSource> &sources = sourcesOf(lead);
        // An empty list counts as not loaded, so a node without sources is read again whenever its
        // origin is chosen.
        if (sources.isEmpty())
            sources = LoadDataSources(lead == 0 ? ParentId : NodeId);
        for (const DataSource &source : std::as_const(sources))
            m_pSources->addItem(source.name);
        // No source is preselected, so no query runs until the user picks one.
        m_pSources->setCurrentRow(-1);
    } else if (lead == 2) {
        m_pSources->setEnabled(false);
        m_pFields->setEnabled(false);
        m_pRows->setEnabled(true);
    }
}

// Runs the chosen source's query to learn its columns. The field list is emptied first, so it
// stays empty when no source is chosen or the query fails.
void CFieldInput::OnSelectSource()
{
    m_pFields->clear();
    const int lead = m_pLead->currentIndex();
    QListWidgetItem *chosen = m_pSources->currentItem();
    if ((lead != 0 && lead != 1) || !chosen)
        return;
    QString sql;
    for (const DataSource &source : std::as_const(sourcesOf(lead)))
        if (source.name == chosen->text()) {
            sql = source.sql;
            break;
        }
    QList<DataReplyColumn> columns;
    if (!QueryStatementColumns(sql, &columns))
        return;
    for (const DataReplyColumn &column : std::as_const(columns)) {
        auto *item = new QListWidgetItem(column.name, m_pFields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A check state has to be set for the box to appear at all; fields start unticked.
        item->setCheckState(Qt::Unchecked);
        item->setData(kFieldTypeRole, column.type);
    }
}

void CFieldInput::OnSelectAll(bool checked)
{
    for (int i = 0; i < m_pFields->count(); ++i)
        m_pFields->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Works in two stages: everything is checked while the numbers sit in a local array, then the
// members and Result are written. A refused entry therefore changes no member.
void CFieldInput::OnOK()
{
    const int lead = m_pLead->currentIndex();
    if (lead < 0) {
        platform::prompt().messageBox(this, QStringLiteral("请选择导入来源"), QString(),
                                      platform::MB_OK);
        return;
    }
    // Every number box must hold an integer; the first that does not is reported and keeps the
    // dialog open.
    QLineEdit *boxes[8] = {m_pRows, m_pColumns, m_pNumbers[0], m_pNumbers[1],
                           m_pNumbers[2], m_pNumbers[3], m_pNumbers[4], m_pNumbers[5]};
    int values[8] = {};
    for (int i = 0; i < 8; ++i)
        if (!boxNumber(boxes[i], &values[i])) {
            platform::prompt().messageBox(this, QStringLiteral("Please enter an integer."),
                                          QString(), platform::MB_OK);
            boxes[i]->setFocus();
            boxes[i]->selectAll();
            return;
        }
    // Follows the order of the boxes array: rows, columns, then the six sizes from index 2. The
    // control width box is at index 4, lands in m_nSizes[2] and is written as CTRLWID.
    m_nRows = values[0];
    m_nColumns = values[1];
    for (int i = 0; i < 6; ++i)
        m_nSizes[i] = values[2 + i];

    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("Contents"));
    // The origin is stored as its position in the combo, so the order of those three items is part
    // of the format.
    w.writeTextElement(QStringLiteral("LEAD"), QString::number(lead));
    w.writeTextElement(QStringLiteral("ROWCNT"), QString::number(m_nRows));
    w.writeTextElement(QStringLiteral("COLCNT"), QString::number(m_nColumns));
    w.writeTextElement(QStringLiteral("GETCAP"), m_pCaptions->isChecked() ? QStringLiteral("1")
                                                                          : QStringLiteral("0"));
    for (int i = 0; i < 6; ++i)
        w.writeTextElement(QString::fromLatin1(kSizeElements[i]), QString::number(m_nSizes[i]));
    // Written for a custom import too, where it stays empty. Ticked fields follow in list order,
    // not in the order of ticking.
    w.writeStartElement(QStringLiteral("ITEM"));
    if (lead == 0 || lead == 1)
        for (int i = 0; i < m_pFields->count(); ++i) {
            const QListWidgetItem *item = m_pFields->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            w.writeStartElement(QStringLiteral("FIELD"));
            w.writeAttribute(QStringLiteral("TYPE"), QString::number(item->data(kFieldTypeRole).toInt()));
            // writeCharacters escapes characters such as the ampersand, so a column name cannot
            // break the XML.
            w.writeCharacters(item->text());
            w.writeEndElement();
        }
    w.writeEndElement();
    w.writeEndElement();
    Result = text;
    accept();
}
