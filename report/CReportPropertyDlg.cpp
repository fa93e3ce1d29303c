/*
 * Shows the settings of a report in a form and takes them back when the user confirms. DoModal has
 * OnInitDialog copy the fields into the controls; OnOK checks the integer edits, writes the
 * controls back to the fields and accepts, so a cancelled dialog leaves the fields as they were.
 * The ticket actions travel as XML in ActionStr: showActions turns it into table rows, and
 * actionDocument builds it again from them. The integer edits are found by their object names 1010
 * to 1015, so these ids and the order of the values must stay in step.
 */
#include "report/CReportPropertyDlg.h"

#include "foundation/XmlItems.h"
#include "platform/Prompt.h"
#include "report/DesignDialogParts.h"
#include "report/ReportDesignSources.h"
#include "shell/OkCancelRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

namespace {

// The ticket printer's actions and character sizes as the designer names them.
const QStringList &ticketActions()
{
    // The position in this list is the number stored as ACTION, so reordering the names would
    // change the meaning of stored documents. The bounds check in AddActionRow has to grow with
    // the list.
    static const QStringList names{QStringLiteral("设置行间距"), QStringLiteral("输出内容"),
                                   QStringLiteral("打印并换行"), QStringLiteral("打印并走纸")};
    return names;
}

const QStringList &ticketSizes()
{
    // The position is stored as FONT, under the same rule; 0 is the default size.
    static const QStringList names{QStringLiteral("默认字体"), QStringLiteral("宽大一倍"),
                                   QStringLiteral("高大一倍"), QStringLiteral("宽高大一倍")};
    return names;
}

} // namespace

CReportPropertyDlg::CReportPropertyDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("248"));
    setWindowTitle(QStringLiteral("报表属性设置"));
    auto *form = new QFormLayout;
    m_pId = new QLineEdit(this);
    m_pId->setObjectName(QStringLiteral("1019"));
    // The id is for display only; OnOK does not write it back.
    m_pId->setReadOnly(true);
    form->addRow(QStringLiteral("报表ID"), m_pId);
    m_pType = new QComboBox(this);
    m_pType->setObjectName(QStringLiteral("1002"));
    // The index is the value of ReportType, so the order of the items matters.
    m_pType->addItems({QStringLiteral("清单报表"), QStringLiteral("主从报表")});
    form->addRow(QStringLiteral("报表类型"), m_pType);
    // The six edits take consecutive ids because readEdits reaches them as 1010 + i.
    form->addRow(QStringLiteral("页面宽度"), intEdit(1010));
    form->addRow(QStringLiteral("页面高度"), intEdit(1011));
    form->addRow(QStringLiteral("左边距"), intEdit(1012));
    form->addRow(QStringLiteral("右边距"), intEdit(1013));
    form->addRow(QStringLiteral("上边距"), intEdit(1014));
    form->addRow(QStringLiteral("下边距"), intEdit(1015));
    m_pMasters = new QComboBox(this);
    m_pMasters->setObjectName(QStringLiteral("1003"));
    m_pMasters->setEditable(true);
    form->addRow(QStringLiteral("主表控件"), m_pMasters);
    m_pDetails = new QListWidget(this);
    m_pDetails->setObjectName(QStringLiteral("1000"));
    // Keeps the list sorted, and with it the order in which OnOK joins the ticked names.
    m_pDetails->setSortingEnabled(true);
    m_pDetails->setMaximumHeight(110);
    form->addRow(QStringLiteral("从表控件"), m_pDetails);

    // Where the pages print; a ticket printer prints the action list filled with each page.
    auto *ticket = new QGroupBox(QStringLiteral("打印方式"), this);
    auto *ticketLayout = new QVBoxLayout(ticket);
    auto *row = new QHBoxLayout;
    m_pPrintType = new QComboBox(ticket);
    m_pPrintType->setObjectName(QStringLiteral("1030"));
    m_pPrintType->addItems({QStringLiteral("打印机"), QStringLiteral("小票打印机")});
    row->addWidget(m_pPrintType);
    row->addWidget(new QLabel(QStringLiteral("打印端口"), ticket));
    m_pPort = new QLineEdit(ticket);
    m_pPort->setObjectName(QStringLiteral("1031"));
    m_pPort->setPlaceholderText(QStringLiteral("/dev/ttyS0"));
    row->addWidget(m_pPort);
    ticketLayout->addLayout(row);
    m_pActions = new QTableWidget(0, 3, ticket);
    m_pActions->setObjectName(QStringLiteral("1032"));
    m_pActions->setHorizontalHeaderLabels(
        {QStringLiteral("动作"), QStringLiteral("字体"), QStringLiteral("内容")});
    m_pActions->horizontalHeader()->setStretchLastSection(true);
    ticketLayout->addWidget(m_pActions);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("添加"), ticket);
    add->setObjectName(QStringLiteral("1033"));
    auto *remove = new QPushButton(QStringLiteral("删除"), ticket);
    remove->setObjectName(QStringLiteral("1034"));
    // A new row starts as 输出内容 in the default size with no text.
    connect(add, &QPushButton::clicked, this, [this] { AddActionRow(1, 0, QString()); });
    connect(remove, &QPushButton::clicked, this, [this] {
        // The current row is -1 when none is chosen.
        if (m_pActions->currentRow() >= 0)
            m_pActions->removeRow(m_pActions->currentRow());
    });
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    ticketLayout->addLayout(buttons);

    const OkCancelRow okCancel = MakeOkCancelRow(this);
    // OK runs OnOK instead of accept, so the dialog closes only after the edits have passed.
    connect(okCancel.ok, &QPushButton::clicked, this, &CReportPropertyDlg::OnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ticket);
    layout->addLayout(okCancel.layout);
}

QLineEdit *CReportPropertyDlg::intEdit(int id)
{
    // No validator is set; the text is checked by readEdits when the user presses OK.
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    return edit;
}

void CReportPropertyDlg::AddActionRow(int action, int size, const QString &text)
{
    const int row = m_pActions->rowCount();
    m_pActions->insertRow(row);
    auto *actions = new QComboBox(m_pActions);
    actions->addItems(ticketActions());
    // A number outside 0 to 3 would leave the list without a selection, and actionDocument would
    // then write -1. An action of 7 is therefore shown as 1, and an unknown size below as 0.
    actions->setCurrentIndex(action >= 0 && action <= 3 ? action : 1);
    // The table takes ownership of the list; actionDocument fetches it again through cellWidget.
    m_pActions->setCellWidget(row, 0, actions);
    auto *sizes = new QComboBox(m_pActions);
    sizes->addItems(ticketSizes());
    sizes->setCurrentIndex(size >= 0 && size <= 3 ? size : 0);
    m_pActions->setCellWidget(row, 1, sizes);
    m_pActions->setItem(row, 2, new QTableWidgetItem(text));
}

int CReportPropertyDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

void CReportPropertyDlg::OnInitDialog()
{
    // The lists are emptied first, so that running the dialog again does not double their entries.
    m_pMasters->clear();
    // The empty first entry lets a report have no master.
    m_pMasters->addItem(QString());
    m_pDetails->clear();
    const WindowSources sources = ReadWindowSources(ParentNodeId);
    m_pMasters->addItems(sources.masters);
    for (const QString &name : sources.details) {
        auto *item = new QListWidgetItem(name, m_pDetails);
        // An item can be ticked by the user only with this flag; all start unticked and the stored
        // names are ticked below.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_pType->setCurrentIndex(ReportType);
    SelectByPrefix(m_pMasters, MasterName, true);
    // Whole names are compared: "A;B" ticks A and B but not AB. An empty DetailNames splits into
    // one empty part, which matches no named item.
    const QStringList parts = DetailNames.split(u';');
    for (int i = 0; i < m_pDetails->count(); ++i)
        if (parts.contains(m_pDetails->item(i)->text()))
            m_pDetails->item(i)->setCheckState(Qt::Checked);
    m_pId->setText(ReportId);
    const QList<QPair<int, int>> values{{1010, PageWidth},   {1011, PageHeight}, {1012, LeftMargin},
                                        {1013, RightMargin}, {1014, TopMargin},  {1015, BottomMargin}};
    for (const auto &[id, value] : values)
        findChild<QLineEdit *>(QString::number(id))->setText(QString::number(value));
    // Any stored value other than 1 is shown as the ordinary printer and becomes 0 on OK.
    m_pPrintType->setCurrentIndex(PrintType == 1 ? 1 : 0);
    m_pPort->setText(PrintPort);
    showActions();
}

void CReportPropertyDlg::showActions()
{
    // Removes the rows of an earlier run before the stored actions are added.
    m_pActions->setRowCount(0);
    QList<XmlItem> items;
    ReadXmlItems(ActionStr, &items);
    for (const XmlItem &item : items)
        AddActionRow(item.intAttribute(QStringLiteral("ACTION")),
                     item.intAttribute(QStringLiteral("FONT")), item.text);
}

QString CReportPropertyDlg::actionDocument() const
{
    // Without rows the result is an empty string, not an empty Contents element.
    if (m_pActions->rowCount() == 0)
        return QString();
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("Contents"));
    for (int row = 0; row < m_pActions->rowCount(); ++row) {
        w.writeStartElement(QStringLiteral("ITEM"));
        // Both casts rely on the lists that AddActionRow puts into columns 0 and 1, so rows must
        // be added only through that method.
        const auto *action = qobject_cast<QComboBox *>(m_pActions->cellWidget(row, 0));
        const auto *size = qobject_cast<QComboBox *>(m_pActions->cellWidget(row, 1));
        // The indexes are the stored numbers: a row with 输出内容 and 宽高大一倍 gets ACTION 1 and FONT 3.
        w.writeAttribute(QStringLiteral("ACTION"), QString::number(action->currentIndex()));
        w.writeAttribute(QStringLiteral("FONT"), QString::number(size->currentIndex()));
        const QTableWidgetItem *content = m_pActions->item(row, 2);
        WriteXmlText(w, content ? content->text() : QString());
        w.writeEndElement();
    }
    w.writeEndElement();
    return text;
}

// Integer edits refuse what is no number, as the integer data exchange does.
bool CReportPropertyDlg::readEdits()
{
    // The values are collected first and assigned only when all six are valid, so a bad right
    // margin leaves even the page width unchanged.
    int values[6];
    for (int i = 0; i < 6; ++i) {
        // For example, i = 3 reads edit 1013, the right margin, which matches values[3] below.
        QLineEdit *edit = findChild<QLineEdit *>(QString::number(1010 + i));
        bool ok = false;
        // Blanks around the number are accepted; an empty text or 21.5 is refused. The range is
        // not checked, so a negative number passes.
        values[i] = edit->text().trimmed().toInt(&ok);
        if (!ok) {
            platform::prompt().messageBox(this, QStringLiteral("请输入一个整数。"), QString(),
                                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
            // The cursor goes to the first edit that failed, and false makes OnOK leave the dialog
            // open.
            edit->setFocus();
            return false;
        }
    }
    PageWidth = values[0];
    PageHeight = values[1];
    LeftMargin = values[2];
    RightMargin = values[3];
    TopMargin = values[4];
    BottomMargin = values[5];
    return true;
}

void CReportPropertyDlg::OnOK()
{
    if (!readEdits())
        return;
    // The text of the selected entry is taken, not what stands in the edit part. With no entry
    // selected, MasterName keeps its value.
    if (m_pMasters->currentIndex() >= 0)
        MasterName = m_pMasters->itemText(m_pMasters->currentIndex());
    QStringList checked;
    for (int i = 0; i < m_pDetails->count(); ++i)
        if (m_pDetails->item(i)->checkState() == Qt::Checked)
            checked << m_pDetails->item(i)->text();
    // Joined with the separator at which OnInitDialog splits; nothing ticked gives an empty
    // string.
    DetailNames = checked.join(u';');
    ReportType = m_pType->currentIndex();
    PrintType = m_pPrintType->currentIndex();
    PrintPort = m_pPort->text().trimmed();
    ActionStr = actionDocument();
    // Comes last, so that all fields are written before DoModal returns 1.
    accept();
}
