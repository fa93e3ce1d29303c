#pragma once
// Word outputs a user makes from a window, shared by the stand-alone and the network suites: the
// tables and templates they need, and the cases with the document a reader sees (table cells, a
// continued merge as "^"). Empty values print empty, two decimals and dates alone as the data
// rule gives them; a nested grid downwards in a table fills its own rows under its master's row;
// expression names match in any case; a failed statement writes no document and says why.
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/ZipFixture.h"

#include <QDir>

#include <QStringList>
#include <QTest>

namespace wordroad {

// Goods with empty values among them, and orders with their lines (one order has none).
inline QStringList SeedStatements()
{
    return {
        "create table Goods(ID integer primary key, CODE varchar(10), NAME varchar(20), AMT numeric(12,2), "
        "QTY integer, DAY date)",
        "insert into Goods values(1,'A001','甲',12.5,3,'2024-03-05'),(2,'0002','乙',NULL,NULL,NULL),"
        "(3,'A003',NULL,0,0,'2024-12-31')",
        "create table Orders(CODE varchar(10) primary key, NAME varchar(20))",
        "insert into Orders values('M1','一'),('M2','二'),('M3','三'),('M4','四'),('M5','五')",
        "create table Lines(OCODE varchar(10), SEQ integer, ITEM varchar(20), QTY integer, primary key(OCODE,SEQ))",
        "insert into Lines values('M1',1,'螺丝',10),('M1',2,'垫片',NULL),('M3',1,'螺母',7),('M3',2,'弹簧',8),"
        "('M3',3,'销钉',9),('M4',1,'轴承',1),('M5',1,'齿轮',2)",
    };
}

// A template of one table: a heading row of the titles, then one row with a bookmark per cell.
inline bool WriteTableTemplate(const QString &path, const QStringList &titles, const QStringList &bookmarks)
{
    auto cell = [](const QString &content) {
        return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"1500\" w:type=\"dxa\"/></w:tcPr><w:p>%1</w:p></w:tc>").arg(content);
    };
    QString heading, marks;
    for (const QString &title : titles)
        heading += cell(QStringLiteral("<w:r><w:t>%1</w:t></w:r>").arg(title));
    for (int i = 0; i < bookmarks.size(); ++i)
        marks += cell(QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/><w:bookmarkEnd w:id=\"%1\"/>")
                          .arg(i)
                          .arg(bookmarks.at(i)));
    return WriteZip(path, {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                           {QStringLiteral("word/document.xml"),
                            QStringLiteral("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                                           "2006/main\"><w:body><w:tbl><w:tr>%1</w:tr><w:tr>%2</w:tr></w:tbl>"
                                           "<w:sectPr/></w:body></w:document>")
                                .arg(heading, marks)
                                .toUtf8()}});
}

// The templates the cases name, written into folder (the program folder, or the server's UserData).
inline bool WriteTemplates(const QString &folder)
{
    return WriteTableTemplate(folder + QStringLiteral("/货品.dotx"), {"编号", "名称", "金额", "数量", "日期"},
                              {"CODE", "NAME", "AMT", "QTY", "DAY"})
        && WriteTableTemplate(folder + QStringLiteral("/订单.dotx"), {"单号", "客户", "品名", "数量"},
                              {"CODE", "NAME", "ITEM", "QTY"});
}

// Cases of a Word output: the parameter document a button sends and the document's table as a
// reader sees it (cells joined by ",", rows by "|").
inline void AddTableCases()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("table");
    const QString heading = QStringLiteral("编号,名称,金额,数量,日期|");
    const QString goods = QStringLiteral("<Word><GRID FIELD=\"%1\" CTRL=\"select * from Goods %2order by ID\" "
                                         "DOT=\"货品.dotx\" SPLIT=\"1\" Focus=\"0\">%3</GRID></Word>");
    QTest::newRow("empty values print empty")
        << goods.arg("CODE;NAME;AMT;QTY;DAY", "", "")
        << heading + "A001,甲,12.50,3,2024-03-05|0002,乙,,,|A003,,0.00,0,2024-12-31";
    QTest::newRow("an expression's name in another case than its column")
        << goods.arg("CODE;name:NAME;AMT;QTY;DAY", "where ID&lt;3 ",
                     "<FIELDSET><name>?Name + '号'</name><code>?CODE + '-x'</code></FIELDSET>")
        << heading + "A001-x,甲号,12.50,3,2024-03-05|0002-x,乙号,,,";
    // Five orders with seven lines, the lines' grid split or filling bookmarks: each order's lines
    // in rows of their own under it, the order's cells merged down beside them.
    const QString orders = QStringLiteral(
        "<Word><GRID FIELD=\"CODE;NAME\" CTRL=\"select * from Orders order by CODE\" DOT=\"订单.dotx\" SPLIT=\"1\" "
        "Focus=\"0\"><GRID FIELD=\"ITEM;QTY\" CTRL=\"select * from Lines order by SEQ\" Related=\"CODE=OCODE\" "
        "DOT=\"\" SPLIT=\"%1\"/></GRID></Word>");
    const QString lines = QStringLiteral("单号,客户,品名,数量|M1,一,螺丝,10|^,^,垫片,|M2,二,,|M3,三,螺母,7|^,^,弹簧,8|"
                                         "^,^,销钉,9|M4,四,轴承,1|M5,五,齿轮,2");
    QTest::newRow("nested lines split") << orders.arg(1) << lines;
    QTest::newRow("nested lines of bookmarks") << orders.arg(0) << lines;
}

// A Word output whose statement fails: no document, and the user is told the engine's reason.
inline void AddFailureCases()
{
    QTest::addColumn<QString>("parameter");
    QTest::newRow("the grid's statement")
        << QStringLiteral("<Word><GRID FIELD=\"CODE;NAME\" CTRL=\"select * from NoSuchTable\" DOT=\"货品.dotx\" "
                          "SPLIT=\"0\" Focus=\"0\"/></Word>");
    QTest::newRow("a nested grid's statement")
        << QStringLiteral("<Word><GRID FIELD=\"CODE;NAME\" CTRL=\"select * from Orders\" DOT=\"订单.dotx\" SPLIT=\"1\" "
                          "Focus=\"0\"><GRID FIELD=\"ITEM\" CTRL=\"select * from NoSuchTable\" Related=\"CODE=OCODE\" "
                          "DOT=\"\" SPLIT=\"1\"/></GRID></Word>");
}

// After an output whose statement failed: one box with the database's reason, and no document
// (written empty, the folder of written documents as it was before).
inline void CheckFailureTold(const ScriptedPrompt &prompt, const QString &written, const QString &folder,
                             const QStringList &before)
{
    QTRY_VERIFY_WITH_TIMEOUT(!prompt.boxes.isEmpty(), 30000);
    QCOMPARE(prompt.boxes.size(), 1);
    const QString text = prompt.texts().first();
    QVERIFY2(text.startsWith(QStringLiteral("请求数据失败:")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("NoSuchTable"), Qt::CaseInsensitive), qPrintable(text));
    QCOMPARE(written, QString());
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
}

} // namespace wordroad
