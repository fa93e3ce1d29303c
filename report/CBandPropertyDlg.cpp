/*
 * Edits the bands of a report page through a checkable list whose items carry band codes. A click
 * on a check box reaches onItemChanged and then showBand, which loads an existing band, creates a
 * missing one or deletes an unchecked one. Height and grid choices reach the band only through
 * OnApply. Changes to the page's bands end in relayout, which stacks them in list order, so the
 * order of the list decides the order on the page. m_bUpdating must be set while code alters the
 * list itself, or the list's signals would run showBand halfway through.
 */
#include "report/CBandPropertyDlg.h"

#include "platform/Prompt.h"
#include "report/CReportView.h"
#include "report/DesignDialogParts.h"
#include "report/core/CReportPage.h"
#include "report/core/ReportCodes.h"
#include "shell/OkCancelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The code travels with the item because an item's row changes when detail groups are inserted or
// removed.
constexpr int kCodeRole = Qt::UserRole;

// Empty parts are dropped, so "a;;b;" gives a and b, and an empty string gives an empty list.
QStringList splitNames(const QString &names)
{
    return names.split(u';', Qt::SkipEmptyParts);
}

// Keeps the order of first appearance and compares with case: adding "A" and "B" to a list holding
// "A" leaves A, B.
void addUnique(QStringList *list, const QStringList &names)
{
    for (const QString &name : names)
        if (!list->contains(name))
            list->append(name);
}

// Takes a group code, ten times the group number plus a base from 2 to 4. Code 23 gives index 1
// and number 2, so "明细2". Another last digit would index outside the three labels.
QString groupItemText(int code)
{
    static const char *const kBases[] = {"明细头%1", "明细%1", "明细尾%1"};
    return QString::fromUtf8(kBases[code % 10 - 2]).arg(code / 10);
}

} // namespace

CBandPropertyDlg::CBandPropertyDlg(CReportView *view, CReportPage *page, QWidget *parent)
    : QDialog(parent), m_pView(view), m_pPage(page)
{
    setObjectName(QStringLiteral("250"));
    setWindowTitle(QStringLiteral("区段属性设置"));
    m_pBands = new QListWidget(this);
    m_pBands->setObjectName(QStringLiteral("1000"));
    m_pHeight = new QLineEdit(this);
    m_pHeight->setObjectName(QStringLiteral("1016"));
    m_pRows = new QComboBox(this);
    m_pRows->setObjectName(QStringLiteral("1002"));
    m_pAttached = new QListWidget(this);
    m_pAttached->setObjectName(QStringLiteral("1063"));
    m_pAttached->setSortingEnabled(true);
    m_pRowFocus = new QCheckBox(QStringLiteral("打印焦点行"), this);
    m_pRowFocus->setObjectName(QStringLiteral("1017"));
    m_pAttachFocus = new QCheckBox(QStringLiteral("打印焦点行"), this);
    m_pAttachFocus->setObjectName(QStringLiteral("1018"));
    auto *apply = new QPushButton(QStringLiteral("应用"), this);
    apply->setObjectName(QStringLiteral("1001"));
    auto *addGroup = new QPushButton(QStringLiteral("加明细组"), this);
    addGroup->setObjectName(QStringLiteral("1003"));
    auto *deleteGroup = new QPushButton(QStringLiteral("删明细组"), this);
    deleteGroup->setObjectName(QStringLiteral("1004"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("区段高度"), this), 0, 0);
    auto *heightRow = new QHBoxLayout;
    heightRow->addWidget(m_pHeight);
    heightRow->addWidget(new QLabel(QStringLiteral("mm"), this));
    grid->addLayout(heightRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("行表控件"), this), 1, 0);
    grid->addWidget(m_pRows, 1, 1);
    grid->addWidget(m_pRowFocus, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("附表控件"), this), 2, 0);
    grid->addWidget(m_pAttached, 2, 1);
    grid->addWidget(m_pAttachFocus, 2, 2);
    auto *side = new QVBoxLayout;
    side->addWidget(m_pBands);
    auto *groupButtons = new QHBoxLayout;
    groupButtons->addWidget(addGroup);
    groupButtons->addWidget(deleteGroup);
    side->addLayout(groupButtons);
    auto *body = new QHBoxLayout;
    body->addLayout(side);
    auto *right = new QVBoxLayout;
    right->addLayout(grid);
    right->addWidget(apply, 0, Qt::AlignRight);
    body->addLayout(right);
    const OkCancelRow buttons = MakeOkCancelRow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons.layout);

    connect(m_pBands, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list or taking out the current item also moves the current row; without
        // this test showBand would run on a half-built list.
        if (m_bUpdating)
            return;
        m_pRows->setCurrentIndex(-1);
        m_pAttached->setCurrentRow(-1);
        showBand(row);
    });
    connect(m_pBands, &QListWidget::itemChanged, this, &CBandPropertyDlg::onItemChanged);
    // activated reports user choices only, so when showBand selects the band's grid in code the
    // attached list is not rebuilt and its checks survive.
    connect(m_pRows, &QComboBox::activated, this, &CBandPropertyDlg::onRowGridChanged);
    connect(apply, &QPushButton::clicked, this, &CBandPropertyDlg::OnApply);
    connect(addGroup, &QPushButton::clicked, this, &CBandPropertyDlg::OnAddGroup);
    connect(deleteGroup, &QPushButton::clicked, this, &CBandPropertyDlg::OnDeleteGroup);
    connect(buttons.ok, &QPushButton::clicked, this, &CBandPropertyDlg::OnOK);
}

// The controls are refilled from the page at each call, so the dialog object can be shown again
// after the page has changed.
int CBandPropertyDlg::DoModal()
{
    OnInitDialog();
    return platform::prompt().execDialog(this) == QDialog::Accepted ? 1 : 0;
}

// The item gets its code, flags and check state before it joins the list. An item outside a list
// emits no itemChanged, so its initial state cannot create or delete a band.
void CBandPropertyDlg::addItem(int row, const QString &text, int code, bool checked)
{
    auto *item = new QListWidgetItem(text);
    item->setData(kCodeRole, code);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_pBands->insertItem(row, item);
}

void CBandPropertyDlg::OnInitDialog()
{
    m_bUpdating = true;
    m_pHeight->setText(QString::number(BandHeight));
    m_pBands->clear();
    // A box starts checked when the page holds at least one band of that kind.
    const auto has = [this](int code) { return firstBand(code) != nullptr; };
    static const char *const kFirst[] = {"页头", "表头", "明细头", "明细", "明细尾"};
    for (int code = 0; code <= 4; ++code)
        addItem(m_pBands->count(), QString::fromUtf8(kFirst[code]), code, has(code));
    // Extra groups are read from number 1 upward until a number has no band. One stored band is
    // enough to list the whole group: with only Kind 13 on the page, 12, 13 and 14 all appear and
    // only 13 is checked.
    for (int n = 1;; ++n) {
        const bool stored = std::any_of(m_pPage->Bands.begin(), m_pPage->Bands.end(),
                                        [n](const auto &band) {
                                            return band->Kind >= 10 && band->Kind / 10 == n;
                                        });
        if (!stored)
            break;
        for (int base = 2; base <= 4; ++base)
            addItem(m_pBands->count(), groupItemText(n * 10 + base), n * 10 + base,
                    has(n * 10 + base));
    }
    addItem(m_pBands->count(), QStringLiteral("表尾"), BAND_REPORT_FOOTER, has(BAND_REPORT_FOOTER));
    addItem(m_pBands->count(), QStringLiteral("页尾"), BAND_PAGE_FOOTER, has(BAND_PAGE_FOOTER));
    // The focus row options are shown for list reports only.
    const bool list = m_pPage->ReportType == REPORT_LIST;
    m_pRowFocus->setVisible(list);
    m_pAttachFocus->setVisible(list);
    m_bUpdating = false;
}

QList<int> CBandPropertyDlg::Codes() const
{
    QList<int> codes;
    for (int i = 0; i < m_pBands->count(); ++i)
        codes << m_pBands->item(i)->data(kCodeRole).toInt();
    return codes;
}

bool CBandPropertyDlg::SelectCode(int code)
{
    const int row = Codes().indexOf(code);
    if (row < 0)
        return false;
    // Setting the row that is already current emits no signal, so the band has to be shown
    // directly.
    if (m_pBands->currentRow() == row)
        showBand(row);
    else
        m_pBands->setCurrentRow(row);
    return true;
}

// Changing the state emits itemChanged and so runs the full path, including the question before a
// deletion. A state that is already set does nothing. The result tells that the code was found,
// not that a band was created or deleted.
bool CBandPropertyDlg::CheckCode(int code, bool checked)
{
    const int row = Codes().indexOf(code);
    if (row < 0)
        return false;
    m_pBands->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

// Returns the first band of the kind in page order, or null. The page owns it, so the pointer is
// dead once the band is erased from Bands.
CReportBand *CBandPropertyDlg::firstBand(int kind) const
{
    for (const auto &band : m_pPage->Bands)
        if (band->Kind == kind)
            return band.get();
    return nullptr;
}

// The view is optional; without one, the page is still edited but nothing is marked.
void CBandPropertyDlg::changed()
{
    if (m_pView)
        m_pView->IsModified = 1;
}

void CBandPropertyDlg::onItemChanged(QListWidgetItem *item)
{
    if (m_bUpdating)
        return;
    const int row = m_pBands->row(item);
    // Moving the current row emits currentRowChanged, whose handler calls showBand. Calling it
    // here as well would handle the same click twice, and could ask the deletion question twice.
    if (m_pBands->currentRow() != row)
        m_pBands->setCurrentRow(row); // shows the band
    else
        showBand(row);
}

// Fills the controls for one row and then compares its check state with the page. Checked with a
// band loads it, checked without one creates it, unchecked with one asks before deleting, and
// unchecked without one only leaves the lists prepared. Selecting a row can therefore change the
// page, not just display it.
void CBandPropertyDlg::showBand(int row)
{
    if (row < 0 || row >= m_pBands->count())
        return;
    QListWidgetItem *item = m_pBands->item(row);
    const int code = item->data(kCodeRole).toInt();
    const int base = code % 10;
    m_pRows->clear();
    m_pAttached->clear();
    // The blank first entry lets the user detach the row grid: OnApply stores it as an empty
    // RowCtrl.
    m_pRows->addItem(QString());

    const QStringList masters = splitNames(m_pPage->MasterCtrl);
    const QStringList details = splitNames(m_pPage->DetailCtrls);
    QStringList rows;
    QStringList attached;
    bool rowsOn = false;
    bool attachedOn = false;
    bool rowFocusOn = false;
    bool attachFocusOn = false;
    // In a master-detail report no band takes attached grids; the page footer's list is enabled
    // but holds just the blank entry.
    if (m_pPage->ReportType == REPORT_MASTER_DETAIL) {
        if (base == BAND_REPORT_HEADER) {
            rowsOn = true;
            addUnique(&rows, masters);
        } else if (base == BAND_DETAIL) {
            rowsOn = true;
            addUnique(&rows, details);
        } else if (base == BAND_PAGE_FOOTER) {
            rowsOn = true;
        }
    } else {
        // The last digit decides, so detail groups 13 and 23 offer the same grids as the basic
        // detail band. A base without a case keeps everything disabled.
        switch (base) {
        case BAND_PAGE_HEADER:
        case BAND_REPORT_HEADER:
            rowsOn = attachedOn = rowFocusOn = attachFocusOn = true;
            addUnique(&rows, masters);
            addUnique(&attached, details);
            break;
        case BAND_DETAIL_HEADER:
            rowsOn = true;
            addUnique(&rows, masters);
            addUnique(&rows, details);
            break;
        case BAND_DETAIL:
            rowsOn = attachedOn = true;
            addUnique(&rows, masters);
            addUnique(&rows, details);
            addUnique(&attached, details);
            break;
        case BAND_REPORT_FOOTER:
            rowsOn = rowFocusOn = true;
            addUnique(&rows, masters);
            break;
        default: break;
        }
    }
    m_pRows->addItems(rows);
    m_pRows->setEnabled(rowsOn);
    // Index -1 tells OnApply to leave the band's RowCtrl as it is, whereas the blank entry at
    // index 0 would empty it.
    if (!rowsOn)
        m_pRows->setCurrentIndex(-1);
    for (const QString &name : attached) {
        auto *entry = new QListWidgetItem(name, m_pAttached);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    m_pAttached->setEnabled(attachedOn);
    m_pRowFocus->setEnabled(rowFocusOn);
    m_pAttachFocus->setEnabled(attachFocusOn);

    CReportBand *band = firstBand(code);
    if (item->checkState() == Qt::Checked) {
        if (band) {
            BandHeight = band->Height;
            m_pHeight->setText(QString::number(BandHeight));
            SelectByPrefix(m_pRows, band->RowCtrl, true);
            const QStringList names = splitNames(band->AttachCtrls);
            // Runs backwards because takeItem shifts the later rows down. The band's own row grid
            // is removed from the list, so it cannot be attached to itself; takeItem hands over
            // ownership, hence the delete.
            for (int i = m_pAttached->count() - 1; i >= 0; --i) {
                QListWidgetItem *entry = m_pAttached->item(i);
                if (entry->text() == band->RowCtrl) {
                    delete m_pAttached->takeItem(i);
                    continue;
                }
                entry->setCheckState(names.contains(entry->text()) ? Qt::Checked : Qt::Unchecked);
            }
            m_pRowFocus->setChecked(band->RowFocusOnly != 0);
            m_pAttachFocus->setChecked(band->AttachFocusOnly != 0);
            return;
        }
        auto created = std::make_unique<CReportBand>();
        created->Kind = code;
        created->Height = 16;
        // Heights and margins are in millimetres and rectangles in hundredths, with y falling down
        // the page. A top margin of 10 gives top -1000 and, at 16 mm, bottom -2600. This position
        // is provisional: relayout moves the band to its place among the others.
        const int top = -m_pPage->TopMargin * 100;
        created->Rect = {m_pPage->LeftMargin * 100, top,
                         (m_pPage->PageWidth - m_pPage->RightMargin) * 100, top - 1600};
        m_pPage->Bands.push_back(std::move(created));
        BandHeight = 16;
        m_pHeight->setText(QString::number(BandHeight));
        changed();
        relayout();
        return;
    }
    if (!band)
        return;
    if (platform::prompt().messageBox(this, QStringLiteral("要删除该区吗?"), QStringLiteral("警告"),
                                      platform::MB_YESNO)
        == platform::IDYES) {
        // The view has to drop the band while the pointer is still valid; the erase below destroys
        // it.
        if (m_pView)
            m_pView->ForgetBand(band);
        auto &bands = m_pPage->Bands;
        // Matching by pointer removes just this band, even if another has the same Kind. The
        // search succeeds because the pointer came from this container.
        bands.erase(std::find_if(bands.begin(), bands.end(),
                                 [band](const auto &b) { return b.get() == band; }));
        changed();
        relayout();
    } else {
        // The refusal puts the check mark back. The flag keeps that change from coming round
        // through onItemChanged to showBand again.
        m_bUpdating = true;
        item->setCheckState(Qt::Checked);
        m_bUpdating = false;
    }
}

// Rebuilds the attached list from the page's detail grids after a new row grid is picked. Earlier
// checks are lost, since each entry starts unchecked.
void CBandPropertyDlg::onRowGridChanged()
{
    const QString chosen = m_pRows->currentText();
    m_pAttached->clear();
    for (const QString &name : splitNames(m_pPage->DetailCtrls)) {
        if (!m_pAttached->findItems(name, Qt::MatchExactly).isEmpty())
            continue;
        // A detail grid chosen as row grid is left out: with details "B;C" and B chosen, only C
        // remains. If the choice equals MasterCtrl, all the details stay.
        if (chosen != m_pPage->MasterCtrl && name == chosen)
            continue;
        auto *entry = new QListWidgetItem(name, m_pAttached);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
}

// BandHeight changes only when the whole trimmed text is an integer; an empty text or "16.5"
// brings the message and leaves the old value.
bool CBandPropertyDlg::readHeight()
{
    bool ok = false;
    const int height = m_pHeight->text().trimmed().toInt(&ok);
    if (!ok) {
        platform::prompt().messageBox(this, QStringLiteral("请输入一个整数。"), QString(),
                                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    BandHeight = height;
    return true;
}

// Writes the controls into the band of the current item. It does nothing without a current item, a
// valid height or a stored band of that code.
void CBandPropertyDlg::OnApply()
{
    QListWidgetItem *item = m_pBands->currentItem();
    if (!item || !readHeight())
        return;
    const int code = item->data(kCodeRole).toInt();
    CReportBand *band = nullptr;
    for (const auto &b : m_pPage->Bands)
        if (b->Kind == code)
            band = b.get();
    if (!band)
        return;
    band->Height = BandHeight;
    if (m_pRows->currentIndex() >= 0)
        band->RowCtrl = m_pRows->currentText();
    QStringList checked;
    for (int i = 0; i < m_pAttached->count(); ++i)
        if (m_pAttached->item(i)->checkState() == Qt::Checked)
            checked << m_pAttached->item(i)->text();
    band->AttachCtrls = checked.join(u';');
    // The bottom must follow the new height before relayout, which moves bands without resizing
    // them. With top -1000 and 12 mm the bottom becomes -2200.
    band->Rect.bottom = band->Rect.top - band->Height * 100;
    band->RowFocusOnly = m_pRowFocus->isChecked() ? 1 : 0;
    band->AttachFocusOnly = m_pAttachFocus->isChecked() ? 1 : 0;
    changed();
    relayout();
}

// Adds three unchecked items, so the page does not change until one of them is checked. n counts
// the detail items, the basic one included, and becomes the new group number. With only the basic
// bands listed, n is 1, last is row 4, and codes 12, 13 and 14 go to rows 5 to 7, ahead of the
// footers.
void CBandPropertyDlg::OnAddGroup()
{
    const QList<int> codes = Codes();
    int n = 0;
    int last = -1;
    for (int i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == BAND_DETAIL || (code >= 10 && code % 10 == BAND_DETAIL))
            ++n;
        const int base = code % 10;
        if (base >= 2 && base <= 4 && (last < 0 || code > codes[last]))
            last = i;
    }
    m_bUpdating = true;
    for (int base = 2; base <= 4; ++base)
        addItem(last + 1 + base - 2, groupItemText(n * 10 + base), n * 10 + base, false);
    m_bUpdating = false;
}

// Removes an extra group whichever of its three items is current, without a question. The basic
// detail bands, codes below 10, are refused with a message.
void CBandPropertyDlg::OnDeleteGroup()
{
    QListWidgetItem *item = m_pBands->currentItem();
    if (!item)
        return;
    const int code = item->data(kCodeRole).toInt();
    const int base = code % 10;
    if (base < 2 || base > 4)
        return;
    if (code < 10) {
        platform::prompt().messageBox(this, QStringLiteral("原明细组不能删除!"), QString(),
                                      platform::MB_OK);
        return;
    }
    const int group = code / 10;
    m_bUpdating = true;
    // Backwards, so that removing a row does not shift those still to be visited.
    for (int i = m_pBands->count() - 1; i >= 0; --i) {
        const int other = m_pBands->item(i)->data(kCodeRole).toInt();
        if (other >= 10 && other / 10 == group)
            delete m_pBands->takeItem(i);
    }
    m_bUpdating = false;
    auto &bands = m_pPage->Bands;
    for (auto it = bands.begin(); it != bands.end();) {
        if ((*it)->Kind >= 10 && (*it)->Kind / 10 == group) {
            if (m_pView)
                m_pView->ForgetBand(it->get());
            // erase returns the next position, so the iterator advances only in the other branch.
            it = bands.erase(it);
            changed();
        } else {
            ++it;
        }
    }
    relayout();
}

// Stacks the checked bands without gaps from the top margin, following the list and not the order
// in Bands. With a top margin of 10 and heights of 16 and 8 mm, they lie at -1000 to -2600 and
// -2600 to -3400.
void CBandPropertyDlg::relayout()
{
    int y = -m_pPage->TopMargin * 100;
    for (int i = 0; i < m_pBands->count(); ++i) {
        QListWidgetItem *item = m_pBands->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const int code = item->data(kCodeRole).toInt();
        for (const auto &band : m_pPage->Bands) {
            if (band->Kind != code)
                continue;
            // Both edges move by the same amount, so the height stays as it was.
            const int dy = y - band->Rect.top;
            band->Rect.top += dy;
            band->Rect.bottom += dy;
            y = band->Rect.bottom;
        }
    }
    if (m_pView)
        m_pView->Redraw();
}

// Checks the height text and closes. The page was edited while the dialog was open, and values
// typed since the last OnApply are not written to the band.
void CBandPropertyDlg::OnOK()
{
    if (!readHeight())
        return;
    accept();
}
