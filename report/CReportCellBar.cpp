/*
 * Lays out edits, check boxes and lists in one row and maps them to the fields of a cell in both
 * directions. Each control carries its id as object name, which Edit, Check and List use to find
 * it. User input emits changed(id); the receiver passes that id with its cell to WriteBack, and
 * Fill shows a cell again. The bar keeps no cell of its own, so the caller chooses the cell on
 * every call.
 */
#include "report/CReportCellBar.h"

#include "report/core/CReportCell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>

CReportCellBar::CReportCellBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("323"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    const auto addEdit = [this, layout](int id, const QString &label) {
        layout->addWidget(new QLabel(label, this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        // The validator keeps letters out but lets unfinished input such as an empty field or a
        // lone minus sign stand while typing.
        edit->setValidator(new QIntValidator(edit));
        edit->setFixedWidth(70);
        layout->addWidget(edit);
        // textEdited fires on user input but not on setText, and it fires at each change of the
        // text, not only when the edit is left. The clicked and activated signals used below
        // likewise come from the user.
        connect(edit, &QLineEdit::textEdited, this, [this, id] { emit changed(id); });
    };
    addEdit(IDC_CELL_LEFT, QStringLiteral("左"));
    addEdit(IDC_CELL_RIGHT, QStringLiteral("右"));
    addEdit(IDC_CELL_TOP, QStringLiteral("上"));
    addEdit(IDC_CELL_BOTTOM, QStringLiteral("下"));
    const auto addCheck = [this, layout](int id, const QString &label) {
        auto *check = new QCheckBox(label, this);
        check->setObjectName(QString::number(id));
        layout->addWidget(check);
        connect(check, &QCheckBox::clicked, this, [this, id] { emit changed(id); });
    };
    addCheck(IDC_LEFT_LINE, QStringLiteral("左边框"));
    addCheck(IDC_RIGHT_LINE, QStringLiteral("右边框"));
    addCheck(IDC_TOP_LINE, QStringLiteral("上边框"));
    addCheck(IDC_BOTTOM_LINE, QStringLiteral("下边框"));
    const auto addList = [this, layout](int id, const QString &label, const QStringList &items) {
        layout->addWidget(new QLabel(label, this));
        auto *list = new QComboBox(this);
        list->setObjectName(QString::number(id));
        list->addItems(items);
        layout->addWidget(list);
        connect(list, &QComboBox::activated, this, [this, id] { emit changed(id); });
    };
    // The items follow the alignment values 0, 1 and 2. The empty fourth item, index 3, stands for
    // no cell or for a value outside that range.
    addList(IDC_HALIGN, QStringLiteral("文字左右对齐"),
            {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右"), QString()});
    addList(IDC_VALIGN, QStringLiteral("文字上下对齐"),
            {QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下"), QString()});
    layout->addStretch();
}

QLineEdit *CReportCellBar::Edit(int id) const
{
    // Gives null for an unknown id or for one that belongs to another kind of control. Fill and
    // WriteBack use the result unchecked, so their ids must match those created in the
    // constructor.
    return findChild<QLineEdit *>(QString::number(id));
}

QCheckBox *CReportCellBar::Check(int id) const
{
    return findChild<QCheckBox *>(QString::number(id));
}

QComboBox *CReportCellBar::List(int id) const
{
    return findChild<QComboBox *>(QString::number(id));
}

void CReportCellBar::Fill(const CReportCell *cell)
{
    // Blocks the signals of the bar itself, so changed() stays silent while the controls are
    // filled.
    const QSignalBlocker blocker(this);
    // Without a cell the text is empty, which sets it apart from a real coordinate of 0.
    const auto number = [cell](int value) { return cell ? QString::number(value) : QString(); };
    Edit(IDC_CELL_LEFT)->setText(number(cell ? cell->Rect.left : 0));
    Edit(IDC_CELL_RIGHT)->setText(number(cell ? cell->Rect.right : 0));
    // Vertical coordinates are negative in the cell and shown without the sign: a top of -40
    // appears as 40.
    Edit(IDC_CELL_TOP)->setText(number(cell ? std::abs(cell->Rect.top) : 0));
    Edit(IDC_CELL_BOTTOM)->setText(number(cell ? std::abs(cell->Rect.bottom) : 0));
    Check(IDC_LEFT_LINE)->setChecked(cell && cell->LeftLine);
    Check(IDC_RIGHT_LINE)->setChecked(cell && cell->RightLine);
    Check(IDC_TOP_LINE)->setChecked(cell && cell->TopLine);
    Check(IDC_BOTTOM_LINE)->setChecked(cell && cell->BottomLine);
    // Alignments 0 to 2 are their own index; a value such as 7 selects the empty item 3.
    const auto item = [](int align) { return align >= 0 && align <= 2 ? align : 3; };
    List(IDC_HALIGN)->setCurrentIndex(cell ? item(cell->HAlign) : 3);
    List(IDC_VALIGN)->setCurrentIndex(cell ? item(cell->VAlign) : 3);
}

void CReportCellBar::WriteBack(int id, CReportCell &cell) const
{
    switch (id) {
    // Text that is no complete number, such as an empty edit, gives 0 from toInt.
    case IDC_CELL_LEFT: cell.Rect.left = Edit(id)->text().toInt(); break;
    case IDC_CELL_RIGHT: cell.Rect.right = Edit(id)->text().toInt(); break;
    // Undoes the sign change made by Fill: 40 in the edit is stored as -40.
    case IDC_CELL_TOP: cell.Rect.top = -Edit(id)->text().toInt(); break;
    case IDC_CELL_BOTTOM: cell.Rect.bottom = -Edit(id)->text().toInt(); break;
    case IDC_LEFT_LINE: cell.LeftLine = Check(id)->isChecked() ? 1 : 0; break;
    case IDC_RIGHT_LINE: cell.RightLine = Check(id)->isChecked() ? 1 : 0; break;
    case IDC_TOP_LINE: cell.TopLine = Check(id)->isChecked() ? 1 : 0; break;
    case IDC_BOTTOM_LINE: cell.BottomLine = Check(id)->isChecked() ? 1 : 0; break;
    // The list index is stored unchanged as the alignment, so the order of the items must not
    // change.
    case IDC_HALIGN: cell.HAlign = List(id)->currentIndex(); break;
    case IDC_VALIGN: cell.VAlign = List(id)->currentIndex(); break;
    // An id that belongs to none of the controls leaves the cell untouched.
    default: break;
    }
}
