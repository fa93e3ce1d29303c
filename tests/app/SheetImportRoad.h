#pragma once
// The spreadsheet import as a clerk goes it, in either setting: the window "库存" holds a grid
// over the table Stock (a code, a quantity, a picture's bytes) and its "导入EXCEL" button; the
// import dialog reads a workbook and the rows go in. The workbooks: rows with gaps between them
// and one at the sheet's last row, a binary column with empty cells, and many refused rows. The
// window "宽表" does the same over Wide, twelve columns, for a sheet of 50,000 rows whose import
// document is past the server's 16 MiB request limit.
#include "app/ClientParts.h"
#include "controls/CEditListCtrl.h"
#include "controls/CWBButton.h"
#include "data/CADORecordset.h"
#include "data/CDbConnection.h"
#include "foundation/MessageType.h"
#include "foundation/Settings.h"
#include "grid/CGridCtrl.h"
#include "navigation/CLumoView.h"
#include "navigation/CStaticBtn.h"
#include "panel/CMyLog.h"
#include "report/CInputExcel.h"
#include "shell/CMainFrame.h"
#include "shell/CMainProgressStatus.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/ClientSetting.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/ShownCellsWorkbook.h"
#include "tests/common/StatusTexts.h"
#include "tests/common/ZipFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace sheetimportroad {

constexpr int kFolderNode = 1;
constexpr int kStockNode = 2;
constexpr int kWideNode = 3;
constexpr int kRefusedRows = 3000;
constexpr int kWideRows = 50000;

// A window over the table with a grid and its "导入EXCEL" button.
inline std::unique_ptr<CDlgFile1> ImportWindow(const QString &title, const QString &table)
{
    auto root = design::Window(title, 640, 420);
    auto grid = design::Grid(QStringLiteral("Grid0"), 0, QRect(10, 50, 600, 320));
    grid->Str2 = QStringLiteral("select * from %1 order by ID").arg(table);
    grid->Str3 = table;
    grid->Str4 = QStringLiteral("ID");
    grid->Int5 = 100;
    root->Children.push_back(std::move(grid));
    auto button = design::Control(12, QStringLiteral("导入EXCEL"), QRect(10, 10, 90, 26));
    button->Str2 = QStringLiteral("导入EXCEL");
    design::ListItem message;
    message.attributes = {{QStringLiteral("ACCEPT"), QStringLiteral("Grid0")},
                          {QStringLiteral("SENDCON"), QStringLiteral("0")},
                          {QStringLiteral("MESSAGETYPE"), QString::number(MT_IMPORT_EXCEL)}};
    button->Str8 = design::BehaviourList({message});
    root->Children.push_back(std::move(button));
    return root;
}

// The columns of Wide after its key: a code, a name, a quantity and nine numbers N4 to N12.
inline QStringList WideColumns()
{
    QStringList columns{QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("QTY")};
    for (int k = 4; k <= 12; ++k)
        columns << QStringLiteral("N%1").arg(k);
    return columns;
}

// The tables and the windows' nodes, on the engine of the system database.
inline clientroad::Seed StockSeed(bool postgres)
{
    const QString real = postgres ? QStringLiteral("double precision") : QStringLiteral("double");
    QString wide = postgres ? QStringLiteral("create table Wide(ID serial primary key, CODE varchar(20), NAME varchar(40)")
                            : QStringLiteral("create table Wide(ID integer primary key autoincrement, CODE varchar(20), "
                                             "NAME varchar(40)");
    for (const QString &column : WideColumns().mid(2))
        wide += u',' + column + u' ' + real;
    return {
        .statements = {
            postgres ? QStringLiteral("create table Stock(ID serial primary key, CODE varchar(20), "
                                      "QTY double precision, PIC bytea)")
                     : QStringLiteral("create table Stock(ID integer primary key autoincrement, CODE varchar(20), "
                                      "QTY double, PIC blob)"),
            wide + u')',
            showncells::ShownTableStatement(postgres),
            QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(1,0,'库存',0,0)"),
            QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,1,'库存',2,1)"),
            QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(3,1,'宽表',2,1)"),
        },
        .granted = {kFolderNode, kStockNode, kWideNode},
        .designs = {{kStockNode, ImportWindow(QStringLiteral("库存"), QStringLiteral("Stock"))},
                    {kWideNode, ImportWindow(QStringLiteral("宽表"), QStringLiteral("Wide"))}},
    };
}

inline QByteArray textCell(const QByteArray &ref, const QByteArray &text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

inline QByteArray titles()
{
    return "<row r=\"1\">" + textCell("A1", "CODE") + textCell("B1", "QTY") + textCell("C1", "PIC") + "</row>";
}

// Rows 2, 5 and 1,048,576 hold values (3-4 and the rest absent); the pictures: bytes in row 2,
// an empty cell in the others.
inline QByteArray GapsSheet()
{
    return SheetXml(titles() + "<row r=\"2\">" + textCell("A2", "甲") + "<c r=\"B2\"><v>1.5</v></c>"
                        + textCell("C2", "YWJj") + "</row><row r=\"5\">" + textCell("A5", "乙")
                        + "<c r=\"B5\"><v>2</v></c></row><row r=\"1048576\">" + textCell("A1048576", "丙")
                        + "</row>",
                    "A1:C1048576");
}

// kRefusedRows rows whose quantity is no number.
inline QByteArray RefusedSheet()
{
    QByteArray body = titles();
    for (int r = 2; r <= kRefusedRows + 1; ++r) {
        const QByteArray n = QByteArray::number(r);
        body += "<row r=\"" + n + "\">" + textCell("A" + n, "C" + n) + textCell("B" + n, "多") + "</row>";
    }
    return SheetXml(body, "A1:C" + QByteArray::number(kRefusedRows + 1));
}

// The sheet of Wide: titles, then kWideRows rows; row i (sheet row i + 1) holds "W<i>", "客户<i>",
// i and i * k + 0.25 in N<k>. The quantity of data row `refused` is no number.
inline QByteArray WideSheet(int refused = 0)
{
    static const QByteArray letters = "ABCDEFGHIJKL";
    const QStringList columns = WideColumns();
    QByteArray body = "<row r=\"1\">";
    for (int c = 0; c < columns.size(); ++c)
        body += textCell(letters.mid(c, 1) + "1", columns.at(c).toUtf8());
    body += "</row>";
    body.reserve(kWideRows * 420);
    for (int i = 1; i <= kWideRows; ++i) {
        const QByteArray r = QByteArray::number(i + 1);
        const QByteArray n = QByteArray::number(i);
        body += "<row r=\"" + r + "\">" + textCell("A" + r, "W" + n) + textCell("B" + r, "客户" + n);
        body += i == refused ? textCell("C" + r, "多") : "<c r=\"C" + r + "\"><v>" + n + "</v></c>";
        for (int k = 4; k <= 12; ++k)
            body += "<c r=\"" + letters.mid(k - 1, 1) + r + "\"><v>" + QByteArray::number(double(i) * k + 0.25, 'f', 2)
                + "</v></c>";
        body += "</row>";
    }
    return SheetXml(body, "A1:L" + QByteArray::number(kWideRows + 1));
}

// A few stored values of Wide (code, name, quantity, N12 with two decimals) and its count and sum
// of N4: what a whole import of WideSheet() leaves.
inline QStringList StoredWide(const QString &connection)
{
    CDbConnection db;
    CADORecordset rs(&db);
    QStringList facts;
    if (!db.Open(connection) || !rs.OpenQuery(QStringLiteral("select count(*), sum(N4) from Wide")))
        return {QStringLiteral("<failed>")};
    facts << rs.GetFieldTextAt(0, 0, 1) + u'|' + rs.GetFieldTextAt(1, 2, 1);
    if (!rs.OpenQuery(QStringLiteral("select CODE, NAME, QTY, N12 from Wide where CODE in ('W1', 'W25000', 'W50000') "
                                     "order by QTY")))
        return {QStringLiteral("<failed>")};
    for (; !rs.IsEOF(); rs.MoveNext())
        facts << rs.GetFieldTextAt(0, 0, 1) + u'|' + rs.GetFieldTextAt(1, 0, 1) + u'|' + rs.GetFieldTextAt(2, 0, 1)
                + u'|' + rs.GetFieldTextAt(3, 2, 1);
    return facts;
}

inline QStringList WholeWide()
{
    return {QStringLiteral("50000|5000112500.00"), QStringLiteral("W1|客户1|1|12.25"),
            QStringLiteral("W25000|客户25000|25000|300000.25"), QStringLiteral("W50000|客户50000|50000|600000.25")};
}

// A sheet of IDs and codes: each row's ID in column A (empty where the engine is to number it).
inline QByteArray KeysSheet(const QList<QPair<QByteArray, QByteArray>> &rows)
{
    QByteArray body = "<row r=\"1\">" + textCell("A1", "ID") + textCell("B1", "CODE") + "</row>";
    int r = 2;
    for (const auto &[id, code] : rows) {
        const QByteArray n = QByteArray::number(r++);
        body += "<row r=\"" + n + "\">" + (id.isEmpty() ? QByteArray() : "<c r=\"A" + n + "\"><v>" + id + "</v></c>")
            + textCell("B" + n, code) + "</row>";
    }
    return SheetXml(body, "A1:B" + QByteArray::number(r - 1));
}

// A workbook cut off after its first bytes: no program reads a sheet of it.
inline bool WriteDamagedWorkbook(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray("PK\x03\x04") + QByteArray(200, '\x5a')) == 204;
}

inline bool WriteWorkbooks(const TempHome &home)
{
    return WriteZip(home.file(QStringLiteral("gaps.xlsx")), XlsxParts({GapsSheet()}))
        && WriteZip(home.file(QStringLiteral("refused.xlsx")), XlsxParts({RefusedSheet()}))
        // The sheet's own IDs, next to those the engine gave (1-3) and past them.
        && WriteZip(home.file(QStringLiteral("keys.xlsx")), XlsxParts({KeysSheet({{"4", "丁"}, {"5", "戊"}, {"90", "己"}})}))
        // An ID the table holds already, after a new one: refused, nothing stored.
        && WriteZip(home.file(QStringLiteral("twice.xlsx")), XlsxParts({KeysSheet({{"6", "重"}, {"5", "复"}})}))
        // No ID: the engine numbers the row, past the sheet's IDs.
        && WriteZip(home.file(QStringLiteral("numbered.xlsx")), XlsxParts({KeysSheet({{"", "庚"}})}))
        && WriteDamagedWorkbook(home.file(QStringLiteral("damaged.xlsx")));
}

// What each import showed, in order of the files: the mapping the dialog offered, the box
// texts, the status bar's text while each box was up, and the status bar's text once the import
// had ended.
struct Outcome {
    QList<QStringList> mapping;
    QList<QStringList> texts;
    QList<QStringList> statusUnderBoxes;
    QStringList statusAfter;
};

// Opens the window, imports each file through its button and dialog (all columns paired by
// their titles) and closes it. uploadPicture: the documentation's picture of the dialog taken
// while it says that the rows are being sent; choicePicture: the dialog with the box a chosen
// file brought (when pictures are asked for).
inline Outcome ImportThroughWindow(CMainFrame *frame, ScriptedPrompt &prompt, const TempHome &home,
                                   const QStringList &files, int node = kStockNode,
                                   const QString &uploadPicture = QString(),
                                   const QString &choicePicture = QString())
{
    Outcome outcome;
    CLumoView *view = clientroad::OpenFolderNode(frame, kFolderNode, node);
    if (!view)
        return outcome;
    prompt.dialogs.enqueue([&](QObject *dialog) {
        auto *window = qobject_cast<CMyLog *>(dialog);
        if (!window)
            return 0;
        window->show();
        auto *import = clientroad::PanelControl<CWBButton>(window->Panel(), QStringLiteral("导入EXCEL"));
        auto *grid = clientroad::PanelControl<CGridCtrl>(window->Panel(), QStringLiteral("Grid0"));
        if (!import || !grid || !QTest::qWaitFor([grid] { return grid->GetColumnCount() > 1; }, 30000))
            return 0;
        QStringList statusUnderBoxes;
        prompt.onBox = [&](const ScriptedPrompt::Box &) { statusUnderBoxes << frame->ProgressStatus()->Text(); };
        for (const QString &file : files) {
            prompt.boxes.clear();
            statusUnderBoxes.clear();
            prompt.dialogs.enqueue([&](QObject *shown) {
                auto *input = qobject_cast<CInputExcel *>(shown);
                if (!input)
                    return 0;
                input->show();
                prompt.fileNames.enqueue(home.file(file));
                QTest::mouseClick(input->findChild<QPushButton *>(QStringLiteral("1001")), Qt::LeftButton);
                if (!choicePicture.isEmpty() && !prompt.boxes.isEmpty()
                    && !clientroad::SaveWindowWithBox(input, prompt.boxes.last().caption, prompt.boxes.last().text,
                                                      choicePicture))
                    return 0;
                input->findChild<QComboBox *>(QStringLiteral("1002"))->setCurrentIndex(0);
                input->OnSheetChanged();
                auto *list = input->findChild<CEditListCtrl *>(QStringLiteral("1000"));
                QStringList mapping;
                for (int row = 0; row < list->rowCount(); ++row)
                    mapping << list->GetCellText(row, 0) + u'=' + list->GetCellText(row, 1);
                outcome.mapping << mapping;
                QTest::mouseClick(input->findChild<QPushButton *>(QStringLiteral("1")), Qt::LeftButton);
                bool pictured = uploadPicture.isEmpty();
                (void)QTest::qWaitFor([&] {
                    const auto *progress = input->findChild<QLabel *>(QStringLiteral("progressText"));
                    if (!pictured && progress && progress->text().startsWith(QStringLiteral("正在上传数据")))
                        pictured = clientroad::SaveScreenshot(input, uploadPicture);
                    return !input->IsImporting();
                }, kDefaultReplyWaitSeconds * 1000); // as long as the client waits for the server's reply
                return input->result();
            });
            QTest::mouseClick(import, Qt::LeftButton);
            outcome.texts << prompt.texts();
            outcome.statusUnderBoxes << statusUnderBoxes;
            QCoreApplication::sendPostedEvents();
            outcome.statusAfter << frame->ProgressStatus()->Text();
        }
        prompt.onBox = nullptr;
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(view->FindNodeButton(node), Qt::LeftButton);
    return outcome;
}

// The rows of Stock: code, quantity (two decimals; -1.00 for NULL), and the picture's length or
// NULL.
inline QStringList StoredStock(const QString &connection)
{
    CDbConnection db;
    CADORecordset rs(&db);
    QStringList rows;
    if (!db.Open(connection)
        || !rs.OpenQuery(QStringLiteral("select CODE, coalesce(QTY, -1) as Q, coalesce(cast(length(PIC) as varchar(10)), 'NULL') as P "
                                        "from Stock order by ID")))
        return {QStringLiteral("<failed>")};
    for (; !rs.IsEOF(); rs.MoveNext())
        rows << rs.GetFieldTextAt(0, 0, 1) + u'|' + rs.GetFieldTextAt(1, 2, 1) + u'|' + rs.GetFieldTextAt(2, 0, 1);
    return rows;
}

// The IDs and codes of Stock, in ID order.
inline QStringList StoredKeys(const QString &connection)
{
    CDbConnection db;
    CADORecordset rs(&db);
    QStringList rows;
    if (!db.Open(connection) || !rs.OpenQuery(QStringLiteral("select ID, CODE from Stock order by ID")))
        return {QStringLiteral("<failed>")};
    for (; !rs.IsEOF(); rs.MoveNext())
        rows << rs.GetFieldTextAt(0, 0, 1) + u'|' + rs.GetFieldTextAt(1, 0, 1);
    return rows;
}

// A refused import's one box: "数据导入失败" with the reason; the status bar says "导入失败" while
// it is up, and the import's "正在上传数据..." does not come back after it (the keep-alive may
// have said its own since).
inline QString OneRefusalBox(const Outcome &outcome, int file)
{
    const QStringList boxes = outcome.texts.value(file);
    const QString shown = boxes.join(u'|').left(300);
    if (boxes.size() != 1 || !boxes.first().startsWith(QStringLiteral("数据导入失败:\r\n")))
        return QStringLiteral("not one box with the reason: ") + shown;
    if (outcome.statusUnderBoxes.value(file) != QStringList{QStringLiteral("导入失败")}
        || outcome.statusAfter.value(file).startsWith(QStringLiteral("正在上传数据")))
        return QStringLiteral("the status bar under the box and after it: %1, %2")
            .arg(outcome.statusUnderBoxes.value(file).join(u'|'), outcome.statusAfter.value(file));
    return QString();
}

// Every check of the road: the rows that hold values become records, an empty picture is NULL,
// the bytes are stored as the cell gave them; many refused rows store nothing and the one box
// names the first twenty and counts the others. The key the engine numbers is offered too: a
// sheet's IDs are stored as given, one the table holds is refused with the reason, and the engine
// numbers the next row past them. A damaged workbook is named with its path and reason when it
// is chosen, and 确定 says it again: no sheet is asked for, nothing is sent. damagedPicture: the
// documentation's picture of the dialog with that box (when pictures are asked for).
inline void CheckImports(CMainFrame *frame, ScriptedPrompt &prompt, const TempHome &home, const QString &connection,
                         const QString &damagedPicture = QString())
{
    QVERIFY(WriteWorkbooks(home));
    const Outcome outcome = ImportThroughWindow(
        frame, prompt, home,
        {QStringLiteral("gaps.xlsx"), QStringLiteral("refused.xlsx"), QStringLiteral("keys.xlsx"),
         QStringLiteral("twice.xlsx"), QStringLiteral("numbered.xlsx"), QStringLiteral("damaged.xlsx")},
        kStockNode, QString(), damagedPicture);
    QCOMPARE(outcome.mapping.size(), 6);
    QCOMPARE(outcome.mapping.at(0), (QStringList{"ID=", "CODE=CODE", "QTY=QTY", "PIC=PIC"}));
    QCOMPARE(outcome.mapping.at(2), (QStringList{"ID=ID", "CODE=CODE", "QTY=", "PIC="}));
    QCOMPARE(outcome.texts.size(), 6);
    QVERIFY2(outcome.texts.at(0).contains(QStringLiteral("数据导入成功")), qPrintable(outcome.texts.at(0).join(u'|')));
    const QString refusal = outcome.texts.at(1).join(u'|');
    QVERIFY2(refusal.contains(QStringLiteral("共有%1行不能导入").arg(kRefusedRows)), qPrintable(refusal.left(300)));
    QCOMPARE(refusal.count(QStringLiteral("行: ")), 20);
    QVERIFY2(refusal.contains(QStringLiteral("另有%1行不能导入").arg(kRefusedRows - 20)), qPrintable(refusal.right(300)));
    const QString oneBox = OneRefusalBox(outcome, 1);
    QVERIFY2(oneBox.isEmpty(), qPrintable(oneBox));
    QCOMPARE(StoredStock(connection).mid(0, 3), (QStringList{"甲|1.50|3", "乙|2.00|NULL", "丙|-1.00|NULL"}));
    QVERIFY2(outcome.texts.at(2).contains(QStringLiteral("数据导入成功")), qPrintable(outcome.texts.at(2).join(u'|')));
    const QString twice = outcome.texts.at(3).join(u'|');
    QVERIFY2(twice.contains(QStringLiteral("共有1行不能导入")) && twice.contains(QStringLiteral("第3行: "))
                 && (twice.contains(QStringLiteral("UNIQUE")) || twice.contains(QStringLiteral("duplicate key"))),
             qPrintable(twice));
    const QString oneTwiceBox = OneRefusalBox(outcome, 3);
    QVERIFY2(oneTwiceBox.isEmpty(), qPrintable(oneTwiceBox));
    QVERIFY2(outcome.texts.at(4).contains(QStringLiteral("数据导入成功")), qPrintable(outcome.texts.at(4).join(u'|')));
    QCOMPARE(StoredKeys(connection),
             (QStringList{"1|甲", "2|乙", "3|丙", "4|丁", "5|戊", "90|己", "91|庚"}));
    const QStringList damaged = outcome.texts.at(5);
    const QString path = QDir::toNativeSeparators(home.file(QStringLiteral("damaged.xlsx")));
    QVERIFY2(damaged.size() == 2 && damaged.first() == damaged.last()
                 && damaged.first().startsWith(QStringLiteral("无法读取Excel文件:\r\n")) && damaged.first().contains(path)
                 && damaged.first().size() > QStringLiteral("无法读取Excel文件:\r\n").size() + path.size() + 4,
             qPrintable(damaged.join(u'|')));
    QCOMPARE(StoredKeys(connection).size(), 7);
}

} // namespace sheetimportroad
