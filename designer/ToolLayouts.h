#pragma once
// What the composite tools place: each gives the planned controls (kind, rectangle in the
// container, fixed name or none for a default name, and the design slots that differ from the
// control's constructor values) from the press point and its dialog's answer. The canvas
// creates them in order; a control that cannot be created is skipped.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class CDlgFile1;

struct PlannedControl {
    int kind = -1;
    QRect rect;
    QString name; // empty: the kind's first free default name
    std::function<void(CDlgFile1 &record)> fill;
};

// The answer of the record-count dialog, also used by the page buttons.
struct GridRecordNames {
    QString grid;
    QString recordCount;
    QString pageCount;
    QString currentPage;
};

// The answer of the sum and average dialog: "name-field" items separated by ";".
struct SumAverageLists {
    QString sums;
    QString averages;
};

// The answer of the field import dialog: what to lay out and how.
struct FieldImport {
    struct Field {
        QString name;
        int type = 0; // the ADO type number
    };
    int lead = 0;   // 0 and 1: one control per field; 2: a blank grid of edits
    int rows = 0;   // the blank grid's rows
    int columns = 1;
    bool captions = true;
    QSize captionSize;
    QSize controlSize;
    int horizontalGap = 0;
    int verticalGap = 0;
    QList<Field> fields;
};

// One message list item: ACCEPT, SENDCON 0, MESSAGETYPE and MESSAGEPAR, as a list document.
QString SingleMessageList(const QString &accept, int messageType, const QString &parameter = QString());

// 确定 and 取消: "IDOK" and "IDCANCEL", 100 x 20, the second 100 px right of the first, sending
// MT_OK and MT_CANCEL to the window named windowName.
QList<PlannedControl> OkCancelPlan(const QPoint &at, const QString &windowName);
// The record-count row: 共有记录数: [n] 分为 [n] 页,当前为第 [page list] 页, all 20 high.
QList<PlannedControl> RecordCountPlan(const QPoint &at, const GridRecordNames &names);
// The four page buttons with the page list between the second and third.
QList<PlannedControl> PageButtonPlan(const QPoint &at, const GridRecordNames &names);
// The control kind a field of that ADO type gets: edits for numbers and texts, date-time
// pickers for dates, check boxes for booleans, the picture kind for binary data; any other
// number stands for the kind itself.
int FieldControlKind(int adoType);
// The imported fields or the blank grid, in rows of columns from the press point; only labels,
// edits, check boxes and date-time pickers are made.
QList<PlannedControl> FieldImportPlan(const QPoint &at, const FieldImport &import);
// A caption label and a sunken value label per named item, sums first, on one row.
QList<PlannedControl> SumAveragePlan(const QPoint &at, const SumAverageLists &lists);
