// The Word output of a window in the network setting, against a real lumo-server: the
// administrator opens "客户单" as a tab; its button's parameter document names a template that
// only the server has, which is downloaded into the program folder before the data request, and
// SQL whose "?name" parameters come from the window's edits as literals (quotes, whole words,
// numbers, values that look like parameters), or a grid's focus row by its whole key. A template
// the server lacks stops the output with the download failure text. Expressions of the parameter
// document give their texts with every character, and "CurUser()" there is the user asking.
#include "app/ClientParts.h"
#include "controls/CEditCh.h"
#include "controls/CWBButton.h"
#include "data/CDbConnection.h"
#include "grid/CGridCtrl.h"
#include "data/TcpTransport.h"
#include "foundation/MessageType.h"
#include "foundation/ProcessFacts.h"
#include "foundation/Session.h"
#include "foundation/Settings.h"
#include "foundation/WindowMessages.h"
#include "panel/CSheetFormView.h"
#include "platform/Messages.h"
#include "platform/office/ZipReader.h"
#include "shell/CClientApp.h"
#include "shell/CMainFrame.h"
#include "shell/CSplitterTabWnd.h"
#include "tests/app/ClientRoad.h"
#include "tests/app/WordRoad.h"
#include "tests/common/DocxTables.h"
#include "tests/common/DesignBuilder.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TempHome.h"
#include "tests/common/ZipFixture.h"
#include "tests/net/ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString kServerDb = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=srv.dvi");

// The parameter document of one top-level grid over an SQL text.
QString wordParameter(const QString &sql, const QString &dot = QStringLiteral("单据.dotx"))
{
    return QStringLiteral("<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"%1\" DOT=\"%2\" Related=\"\" SPLIT=\"0\" "
                          "Focus=\"0\"/></Word>")
        .arg(sql.toHtmlEscaped(), dot);
}

// "客户单": the edits Name and NameCity and the button "导出Word".
std::unique_ptr<CDlgFile1> customerWindow()
{
    auto root = design::Window(QStringLiteral("客户单"), 500, 200);
    root->Children.push_back(design::Control(3, QStringLiteral("Name"), QRect(10, 10, 160, 22)));
    root->Children.push_back(design::Control(3, QStringLiteral("NameCity"), QRect(10, 40, 160, 22)));
    auto button = design::Control(12, QStringLiteral("导出Word"), QRect(200, 10, 90, 26));
    button->Str2 = QStringLiteral("导出Word");
    design::ListItem message;
    message.attributes = {{QStringLiteral("ACCEPT"), QStringLiteral("客户单")},
                          {QStringLiteral("SENDCON"), QStringLiteral("0")},
                          {QStringLiteral("MESSAGETYPE"), QString::number(MT_EXPORT_WORD)}};
    message.text = wordParameter(
        QStringLiteral("select NAME,CITY from Customer where NAME=?Name and CITY='?NameCity'"));
    button->Str8 = design::BehaviourList({message});
    root->Children.push_back(std::move(button));
    // The grids a parameter document may name for their focus row: one key field, and two.
    const auto grid = [](const QString &name, const QString &sql, const QString &table,
                         const QString &keys, int top) {
        auto r = design::Grid(name, 0, QRect(10, top, 400, 120));
        r->Str2 = sql;
        r->Str3 = table;
        r->Str4 = keys;
        r->Int5 = 20;
        r->Str27 = QStringLiteral("<ITEM><ITEM WIDTH=\"120\">NAME</ITEM><ITEM WIDTH=\"120\">CITY</ITEM></ITEM>");
        return r;
    };
    root->Children.push_back(grid(QStringLiteral("People"),
                                  QStringLiteral("select * from Customer WhereFilter() order by ID"),
                                  QStringLiteral("Customer"), QStringLiteral("ID"), 70));
    root->Children.push_back(grid(QStringLiteral("Lines"),
                                  QStringLiteral("select * from Visit WhereFilter() order by CID,SEQ"),
                                  QStringLiteral("Visit"), QStringLiteral("CID;SEQ"), 200));
    // A grid whose statement takes a value of the window's edit.
    root->Children.push_back(grid(QStringLiteral("Echo"),
                                  QStringLiteral("select ID, NAME, ?NameCity as CITY from Customer where ID=1"),
                                  QStringLiteral("Customer"), QStringLiteral("ID"), 330));
    return root;
}

// A template with the bookmarks 客户名称 and CITY in one paragraph.
bool writeTemplate(const QString &path)
{
    return WriteZip(path, {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                           {QStringLiteral("word/document.xml"),
                            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                            "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"客户名称\"/><w:bookmarkEnd w:id=\"0\"/>"
                            "<w:bookmarkStart w:id=\"1\" w:name=\"CITY\"/><w:bookmarkEnd w:id=\"1\"/></w:p>"
                            "</w:body></w:document>"}});
}

// A template with a table: a heading row, then one row with a label cell and the bookmarks
// 客户名称 and CITY in a cell each.
bool writeTableTemplate(const QString &path)
{
    const QByteArray cell = "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p>";
    return WriteZip(path, {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                           {QStringLiteral("word/document.xml"),
                            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                            "<w:tbl><w:tr>" + cell + "<w:r><w:t>客户</w:t></w:r></w:p></w:tc></w:tr><w:tr>"
                            + cell + "<w:r><w:t>名单</w:t></w:r></w:p></w:tc>"
                            + cell + "<w:bookmarkStart w:id=\"0\" w:name=\"客户名称\"/><w:bookmarkEnd w:id=\"0\"/></w:p></w:tc>"
                            + cell + "<w:bookmarkStart w:id=\"1\" w:name=\"CITY\"/><w:bookmarkEnd w:id=\"1\"/></w:p></w:tc>"
                            "</w:tr></w:tbl><w:sectPr/></w:body></w:document>"}});
}

// The table rows of a written document as a reader sees them: the cells' texts joined by ",", a
// cell continuing a merge from above as "^"; rows joined by "|".
QString tableRows(const QString &path)
{
    office::ZipReader zip;
    QByteArray xml;
    if (!zip.open(path) || !zip.read(QStringLiteral("word/document.xml"), &xml))
        return QStringLiteral("(unreadable)");
    QStringList rows, cells;
    QString text;
    bool continues = false;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("tc")) {
            text.clear();
            continues = false;
        } else if (reader.isStartElement() && reader.name() == QLatin1String("vMerge")) {
            continues = reader.attributes().value(QLatin1String("w:val")) != QLatin1String("restart");
        } else if (reader.isStartElement() && reader.name() == QLatin1String("t")) {
            text += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == QLatin1String("tc")) {
            cells << (continues ? QStringLiteral("^") : text);
        } else if (reader.isEndElement() && reader.name() == QLatin1String("tr")) {
            rows << cells.join(u',');
            cells.clear();
        }
    }
    return rows.join(u'|');
}

// The texts of a written document, joined by "|".
QString documentTexts(const QString &path)
{
    office::ZipReader zip;
    QByteArray xml;
    if (!zip.open(path) || !zip.read(QStringLiteral("word/document.xml"), &xml))
        return QStringLiteral("(unreadable)");
    static const QRegularExpression text(QStringLiteral("<w:t(?: [^>]*)?>([^<]*)</w:t>"));
    QStringList texts;
    for (const QRegularExpressionMatch &m : text.globalMatch(QString::fromUtf8(xml))) {
        // The element's text as a reader gives it.
        QXmlStreamReader reader(QStringLiteral("<t>%1</t>").arg(m.captured(1)));
        reader.readNextStartElement();
        texts << reader.readElementText();
    }
    return texts.join(u'|');
}

} // namespace

class TestWordRoadNetwork : public QObject {
    Q_OBJECT
    TempHome serverHome;
    TempHome clientHome;
    ServerProcess server;
    CClientApp app;
    CMainFrame *frame = nullptr;
    std::unique_ptr<ScriptedPrompt> prompt;
    QString written;

    CSheetFormView *sheet() const { return qobject_cast<CSheetFormView *>(frame->TabbedClient()->SheetView()); }
    template <class Control>
    Control *control(const QString &name) const
    {
        for (const CtrlEntry &entry : sheet()->Panel().AllControls)
            if (entry.name == name)
                return qobject_cast<Control *>(entry.control.data());
        return nullptr;
    }
    // The window's Word output of a parameter document, as a button sends it; the texts of the
    // written document, or "(none)" when the output stopped.
    // Asks the window for a Word export of that parameter; what SendMessage answers.
    int startExport(const QString &parameter)
    {
        written.clear();
        MessageArgs args;
        args.Target = QStringLiteral("客户单");
        args.Value = parameter;
        return int(SendMessage(sheet(), WM_SENDTOWND, MT_EXPORT_WORD, LPARAM(&args)));
    }

    QString output(const QString &parameter, int *started = nullptr)
    {
        const int result = startExport(parameter);
        if (started)
            *started = result;
        if (!result)
            return QStringLiteral("(none)");
        if (!QTest::qWaitFor([this] { return !written.isEmpty(); }, 30000))
            return QStringLiteral("(no reply)");
        return documentTexts(written);
    }

private slots:
    void initTestCase()
    {
        QString out;
        QVERIFY2(ServerProcess::init(kServerDb, serverHome.path(), &out), qPrintable(out));
        const QString seeded =
            clientroad::SeedDatabase(clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))), {
                .statements = {
                    "create table Customer(ID integer primary key, NAME varchar(40), CITY varchar(20))",
                    "insert into Customer values(1,'O''Brien','Cork')",
                    "insert into Customer values(2,'甲','北京')",
                    "insert into Customer values(3,'?NameCity','某地')",
                    // Values a user can store: markup, and characters XML cannot carry.
                    "insert into Customer values(10,'<img src=x onerror=\"document.title=1\">','</script><script>')",
                    "insert into Customer values(11,'\"''><svg onload=alert(1)>','A & B ]]>')",
                    "insert into Customer values(12,'a'||char(1)||'b','x'||char(11)||'y')",
                    // Characters outside the ANSI code page.
                    "insert into Customer values(20,'😀 笑','x')",
                    "insert into Customer values(21,'𠀀','x')",
                    "insert into Customer values(22,'a'||char(8232)||'b','x')",
                    // Texts that read as numbers.
                    "create table Texts(ID integer primary key, NAME varchar(40), CITY varchar(20))",
                    "insert into Texts values(30,'0123','x'),(31,'007','x'),(32,'08','x'),(33,'1.50','x'),"
                    "(34,'1e3','x'),(35,'12345678901234567890','x'),(40,'CurUser()','码')",
                    "create table Visit(CID integer, SEQ integer, NAME varchar(40), CITY varchar(20), "
                    "primary key(CID,SEQ))",
                    "insert into Visit values(1,1,'一','上海'),(1,2,'二','广州'),(2,1,'三','杭州'),"
                    "(2,2,'四','深圳')",
                    "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(2,0,'客户单',2,0)",
                },
                .granted = {2},
                .designs = {{2, customerWindow()}},
            });
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        const QString tables = clientroad::SeedDatabase(
            clientroad::JetConnection(serverHome.file(QStringLiteral("srv.dvi"))), {.statements = wordroad::SeedStatements()});
        QVERIFY2(tables.isEmpty(), qPrintable(tables));
        // The templates are the server's alone.
        QVERIFY(QDir(serverHome.path()).mkpath(QStringLiteral("UserData")));
        QVERIFY(writeTemplate(serverHome.file(QStringLiteral("UserData/单据.dotx"))));
        QVERIFY(writeTemplate(serverHome.file(QStringLiteral("UserData/名单.dotx"))));
        QVERIFY(writeTableTemplate(serverHome.file(QStringLiteral("UserData/名册.dotx"))));
        QVERIFY(wordroad::WriteTemplates(serverHome.file(QStringLiteral("UserData"))));
        QVERIFY2(server.start(kServerDb, serverHome.path()), qPrintable(server.failure()));

        g_process.ProgramDir = clientHome.path();
        clientroad::UseLocalServer(server.port());
        frame = clientroad::StartAsAdministrator(app, prompt);
        QVERIFY2(frame, qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(g_nNetSign, 1);

        frame->OnCommand(2);
        QTRY_VERIFY_WITH_TIMEOUT(sheet() && control<CWBButton>(QStringLiteral("导出Word")), 30000);
        sheet()->Panel().WordFileOpener = [this](const QString &path) {
            written = path;
            return true;
        };
    }

    void init() { prompt->boxes.clear(); }

    // The button: the template comes from the server, the edits' values fill the statement.
    void buttonDownloadsTheTemplate()
    {
        QVERIFY(!QFile::exists(clientHome.file(QStringLiteral("单据.dotx"))));
        control<CEditCh>(QStringLiteral("Name"))->setText(QStringLiteral("O'Brien"));
        control<CEditCh>(QStringLiteral("NameCity"))->setText(QStringLiteral("Cork"));
        QTest::mouseClick(control<CWBButton>(QStringLiteral("导出Word")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return !written.isEmpty(); }, 30000));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        QVERIFY(QFile::exists(clientHome.file(QStringLiteral("单据.dotx"))));
        QVERIFY(written.startsWith(clientHome.file(QStringLiteral("Temporary/单据-"))));
        QCOMPARE(documentTexts(written), QStringLiteral("O'Brien|Cork"));
    }

    // "?name" becomes the edit's value as a literal for its place.
    void parametersAreLiterals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nameCity");
        QTest::addColumn<QString>("texts");
        const QString select = QStringLiteral("select NAME,CITY from Customer where ");
        QTest::newRow("a quote, bare") << select + "NAME=?Name" << "O'Brien" << "" << "O'Brien|Cork";
        QTest::newRow("a quote, inside quotes") << select + "NAME='?Name'" << "O'Brien" << "" << "O'Brien|Cork";
        QTest::newRow("a quote cannot end the string")
            << select + "NAME='?Name'" << "x' or '1'='1" << "" << "";
        // A value that is no number where a number goes is refused, naming the value.
        QTest::newRow("a bare value cannot become SQL") << select + "ID=?Name" << "1 or 1=1" << "" << "(refused)";
        QTest::newRow("a number stays a number") << select + "ID=?Name" << "2" << "" << "甲|北京";
        QTest::newRow("whole words: ?Name is not the start of ?NameCity")
            << select + "NAME=?Name and CITY=?NameCity" << "O'Brien" << "Cork" << "O'Brien|Cork";
        QTest::newRow("a value that looks like a parameter stays as typed")
            << select + "NAME=?Name and CITY<>?NameCity" << "?NameCity" << "Cork" << "?NameCity|某地";
        // The values go beside the statement: a built-in's name in a value stays as typed, one the
        // designer wrote is the asking user's.
        QTest::newRow("a built-in in a value stays as typed")
            << "select NAME,CITY from Texts where NAME=?Name" << "CurUser()" << "" << "CurUser()|码";
        QTest::newRow("a built-in the designer wrote")
            << "select NAME,'CurUser()' as CITY from Customer where ID=?Name" << "2" << "" << "甲|管理员";
        // The engine is given the value beside the statement: a text that reads as a number stays
        // as typed, SQL in a value is never run.
        QTest::newRow("a number-looking text stays as typed")
            << "select NAME,?Name as CITY from Customer where ID=1" << "00012" << "" << "O'Brien|00012";
        QTest::newRow("an exponent stays as typed")
            << "select NAME,?Name || '' as CITY from Customer where ID=1" << "1e3" << "" << "O'Brien|1e3";
        QTest::newRow("a backslash before a quote")
            << "select NAME,'?Name' as CITY from Customer where ID=1"
            << "\\'); update Customer set NAME=$x$0wned$x$ where ID=2; --" << ""
            << "O'Brien|\\'); update Customer set NAME=$x$0wned$x$ where ID=2; --";
        QTest::newRow("a quote and a select")
            << "select NAME,?Name as CITY from Customer where ID=1"
            << "x' || (select NAME from Customer where ID=2) || '" << ""
            << "O'Brien|x' || (select NAME from Customer where ID=2) || '";
    }
    void parametersAreLiterals()
    {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        QFETCH(QString, nameCity);
        QFETCH(QString, texts);
        control<CEditCh>(QStringLiteral("Name"))->setText(name);
        control<CEditCh>(QStringLiteral("NameCity"))->setText(nameCity);
        if (texts == QLatin1String("(refused)")) {
            startExport(wordParameter(sql));
            QTRY_VERIFY_WITH_TIMEOUT(prompt->texts().join(u'|').contains(name), 30000);
            QVERIFY(written.isEmpty());
            QVERIFY(clientroad::SaveWindowWithBox(frame, prompt->boxes.last().caption, prompt->texts().last(),
                                                  QStringLiteral("value-refused.png")));
            prompt->boxes.clear();
        } else {
            QCOMPARE(output(wordParameter(sql)), texts);
            QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        }
        // No value ran as SQL: the row a value names is untouched.
        control<CEditCh>(QStringLiteral("Name"))->setText(QStringLiteral("2"));
        QCOMPARE(output(wordParameter(QStringLiteral("select NAME,CITY from Customer where ID=?Name"))),
                 QStringLiteral("甲|北京"));
    }

    // An empty value stops the output without a word; a template the server lacks stops it with
    // the failure text; a .dot name is served by the .dotx beside it.
    void stops_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dot");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("an empty value") << "" << "单据.dotx" << "(none)" << QStringList{};
        QTest::newRow("a template the server lacks")
            << "甲" << "缺少.dotx" << "(none)" << QStringList{"下载模板文件:缺少.dotx 失败!"};
        QTest::newRow("a .dot name") << "甲" << "名单.dot" << "甲|北京" << QStringList{};
    }
    void stops()
    {
        QFETCH(QString, name);
        QFETCH(QString, dot);
        QFETCH(QString, texts);
        QFETCH(QStringList, boxes);
        control<CEditCh>(QStringLiteral("Name"))->setText(name);
        QCOMPARE(output(wordParameter(QStringLiteral("select NAME,CITY from Customer where NAME=?Name"), dot)), texts);
        QCOMPARE(prompt->texts(), boxes);
        for (const ScriptedPrompt::Box &box : std::as_const(prompt->boxes))
            QCOMPARE(box.caption, QStringLiteral("警告"));
        QVERIFY(!QFile::exists(clientHome.file(QStringLiteral("缺少.dotx"))));
    }

    // A statement that names a value where none can stand makes no document; the user is told why,
    // in the box of a failed request.
    void refusalIsSaid()
    {
        control<CEditCh>(QStringLiteral("Name"))->setText(QStringLiteral("甲"));
        QCOMPARE(startExport(wordParameter(QStringLiteral("select NAME as \"?Name\",CITY from Customer"))), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->boxes.isEmpty(), 30000);
        QCOMPARE(prompt->texts(), QStringList{"请求数据失败:\r\n参数?Name位于带引号的名称中,值不能放在那里,语句未执行"});
        QVERIFY(written.isEmpty());
    }

    // Stored values reach the document as the text they are; characters the data cannot carry
    // are left out, and the user is told in which fields.
    void storedValuesStayText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("markup") << "10" << "<img src=x onerror=\"document.title=1\">|</script><script>" << QStringList{};
        QTest::newRow("quotes, ampersand, CDATA end") << "11" << "\"'><svg onload=alert(1)>|A & B ]]>" << QStringList{};
        QTest::newRow("U+0001 and a vertical tab")
            << "12" << "ab|xy" << QStringList{"以下字段含有文档不能容纳的字符,这些字符已去掉:\r\nNAME、CITY"};
    }
    void storedValuesStayText()
    {
        QFETCH(QString, id);
        QFETCH(QString, texts);
        QFETCH(QStringList, boxes);
        control<CEditCh>(QStringLiteral("Name"))->setText(id);
        QCOMPARE(output(wordParameter(QStringLiteral("select NAME,CITY from Customer where ID=?Name"))), texts);
        QCOMPARE(prompt->texts(), boxes);
        for (const ScriptedPrompt::Box &box : std::as_const(prompt->boxes))
            QCOMPARE(box.caption, QStringLiteral("提示"));
    }

    // The expression of a column gives its text with every character (the identity of a text
    // column), and the user built-ins are the asking user's, though the server runs it.
    void expressionResultsStayText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("emoji") << "20" << QStringLiteral("😀 笑");
        QTest::newRow("CJK extension B") << "21" << QStringLiteral("𠀀");
        QTest::newRow("line separator") << "22" << QStringLiteral("a\u2028b");
        QTest::newRow("Chinese") << "2" << QStringLiteral("甲");
        QTest::newRow("leading zero") << "30" << QStringLiteral("0123");
        QTest::newRow("zeros only before a digit") << "31" << QStringLiteral("007");
        QTest::newRow("not octal") << "32" << QStringLiteral("08");
        QTest::newRow("trailing zero") << "33" << QStringLiteral("1.50");
        QTest::newRow("exponent") << "34" << QStringLiteral("1e3");
        QTest::newRow("twenty digits") << "35" << QStringLiteral("12345678901234567890");
    }
    void expressionResultsStayText()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        const QString parameter =
            QStringLiteral("<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"select NAME,CITY from Customer where ID=%1 "
                           "union all select NAME,CITY from Texts where ID=%1\" "
                           "DOT=\"单据.dotx\" Related=\"\" SPLIT=\"0\" Focus=\"0\"><FIELDSET><NAME>?NAME</NAME>"
                           "<CITY>'by '+CurUser()</CITY></FIELDSET></GRID></Word>")
                .arg(id);
        QCOMPARE(output(parameter), name + QStringLiteral("|by 管理员"));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // A grid named as the source with Focus="1" gives its focus row alone, matched by every
    // field of the grid's key.
    void focusRowOnly_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("texts");
        QTest::newRow("one key field") << "People" << 2 << "甲|北京";
        QTest::newRow("two key fields, first row") << "Lines" << 1 << "一|上海";
        QTest::newRow("two key fields, a row sharing the first value") << "Lines" << 2 << "二|广州";
        QTest::newRow("two key fields, last row") << "Lines" << 4 << "四|深圳";
    }
    void focusRowOnly()
    {
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(QString, texts);
        auto *source = control<CGridCtrl>(grid);
        QVERIFY(source);
        QTRY_COMPARE(source->GetRowCount(), grid == QLatin1String("People") ? 10 : 5);
        source->SetFocusCell(row, 1);
        const QString parameter =
            QStringLiteral("<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"%1\" DOT=\"单据.dotx\" "
                           "Related=\"\" SPLIT=\"0\" Focus=\"1\"/></Word>")
                .arg(grid);
        QCOMPARE(output(parameter), texts);
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
    }

    // A grid named as the source gives its statement as designed, the window's values beside it
    // as its own page request carried them: the server binds them, so the document holds each
    // value as typed and no value runs as SQL.
    void gridSourceTakesValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("leading zeros") << QStringLiteral("00012");
        QTest::newRow("exponent") << QStringLiteral("1e3");
        QTest::newRow("a backslash before a quote")
            << QStringLiteral("\\'); update Customer set NAME=$x$0wned$x$ where ID=2; --");
        QTest::newRow("a quote and a select") << QStringLiteral("x' || (select NAME from Customer where ID=2) || '");
        QTest::newRow("a built-in") << QStringLiteral("CurUser()");
    }
    void gridSourceTakesValues()
    {
        QFETCH(QString, value);
        auto *echo = control<CGridCtrl>(QStringLiteral("Echo"));
        QVERIFY(echo);
        control<CEditCh>(QStringLiteral("NameCity"))->setText(value);
        echo->RequestPending = 1;
        echo->RequestData();
        // The grid shows the value once its page is back.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int column = 0; column < echo->GetColumnCount(); ++column)
                    if (echo->GetRowCount() > 1 && echo->GetItemValue(1, column) == value)
                        return true;
                return false;
            }(),
            30000);
        const QString parameter = QStringLiteral("<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"Echo\" DOT=\"单据.dotx\" "
                                                 "Related=\"\" SPLIT=\"0\" Focus=\"0\"/></Word>");
        QCOMPARE(output(parameter), QStringLiteral("O'Brien|") + value);
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        control<CEditCh>(QStringLiteral("Name"))->setText(QStringLiteral("2"));
        QCOMPARE(output(wordParameter(QStringLiteral("select NAME,CITY from Customer where ID=?Name"))),
                 QStringLiteral("甲|北京"));
    }

    // Downwards in a table: each record keeps one row of the template's table, its name beside
    // its city; the row's label spans them.
    void tableKeepsOneRecordPerRow()
    {
        const QString parameter = QStringLiteral(
            "<Word><GRID FIELD=\"NAME:客户名称;CITY\" CTRL=\"select NAME,CITY from Customer where ID&lt;10 order by ID\" "
            "DOT=\"名册.dotx\" Related=\"\" SPLIT=\"1\" Focus=\"0\"/></Word>");
        const QString texts = output(parameter);
        QVERIFY2(!texts.startsWith(u'('), qPrintable(texts));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(tableRows(written), QStringLiteral("客户|名单,O'Brien,Cork|^,甲,北京|^,?NameCity,某地"));
    }

    // The document a reader sees, cell by cell: empty values empty, nested rows under their
    // master, expression names in any case.
    void documentTables_data() { wordroad::AddTableCases(); }
    void documentTables()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, table);
        const QString texts = output(parameter);
        QVERIFY2(!texts.startsWith(u'('), qPrintable(texts));
        QVERIFY2(prompt->boxes.isEmpty(), qPrintable(prompt->texts().join(u'|')));
        QCOMPARE(DocxTableText(written), table);
    }

    // A statement that fails writes no document, and the user is told why.
    void failedStatementSaysWhy_data() { wordroad::AddFailureCases(); }
    void failedStatementSaysWhy()
    {
        QFETCH(QString, parameter);
        const QStringList before = QDir(clientHome.file(QStringLiteral("Temporary"))).entryList(QDir::Files);
        QCOMPARE(startExport(parameter), 1);
        wordroad::CheckFailureTold(*prompt, written, clientHome.file(QStringLiteral("Temporary")), before);
    }

    // A 导出Word without its parameter says so in one box and asks the server nothing.
    void missingParameterIsSaid()
    {
        int started = -1;
        QCOMPARE(output(QString(), &started), QStringLiteral("(none)"));
        QCOMPARE(started, 0);
        QCOMPARE(prompt->texts().size(), 1);
        QVERIFY2(prompt->texts().first().contains(QStringLiteral("导出Word的参数为空")), qPrintable(prompt->texts().first()));
    }

    void cleanupTestCase()
    {
        prompt->answers.enqueue(platform::IDYES);
        frame->close();
        app.ExitInstance();
        StopReconnecting();
        QCOMPARE(server.stop(), 0);
    }
};

QTEST_MAIN(TestWordRoadNetwork)
#include "tst_wordroad_network.moc"
