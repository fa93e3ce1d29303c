#pragma once
// Designed windows built in code, as the window designer writes them, and a real "Access" system
// database (a SQLite file) that stores them in model.ShowObject and serves them through the
// in-process data service and the request path, as the program does. Header-only: suites that use
// it link lumo_data and lumo_admin_core.
#include "admin/core/SystemDatabase.h"
#include "data/CADORecordset.h"
#include "data/CDataGateway.h"
#include "data/CDlgFile1.h"
#include "data/RequestPath.h"
#include "foundation/Session.h"

#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <memory>

namespace design {

// The window record (kind 0): name, caption, designed window size and window type.
inline std::unique_ptr<CDlgFile1> Window(const QString &name, int width = 800, int height = 625,
                                         int windowType = 2)
{
    auto r = std::make_unique<CDlgFile1>();
    r->Kind = 0;
    r->Str1 = name;
    r->Str2 = name;
    r->Width = width;
    r->Height = height;
    r->Int5 = windowType;
    return r;
}

// A control record of any kind at a rectangle.
inline std::unique_ptr<CDlgFile1> Control(int kind, const QString &name, const QRect &rect)
{
    auto r = std::make_unique<CDlgFile1>();
    r->Kind = kind;
    r->Str1 = name;
    r->Left = rect.x();
    r->Top = rect.y();
    r->Width = rect.width();
    r->Height = rect.height();
    return r;
}

// A label (kind 1): caption Str2, data source statement Str3, message list Str5, ControlRole Int7.
inline std::unique_ptr<CDlgFile1> Label(const QString &name, const QRect &rect = QRect(10, 10, 80, 20),
                                        const QString &caption = QString(),
                                        const QString &sql = QString())
{
    auto r = Control(1, name, rect);
    r->Str2 = caption;
    r->Str3 = sql;
    r->Int8 = 1;
    return r;
}

// A grid (kind 8) with its loading setting (Int8).
inline std::unique_ptr<CDlgFile1> Grid(const QString &name, int loading = 0,
                                       const QRect &rect = QRect(10, 100, 300, 200))
{
    auto r = Control(8, name, rect);
    r->Int8 = loading;
    return r;
}

// A group frame (kind 2): caption Str2 = name, choice mode Int5 (0 none, 1 single, 2 multiple).
// Its controls go into its Children.
inline std::unique_ptr<CDlgFile1> GroupBox(const QString &name, int mode = 0,
                                           const QRect &rect = QRect(10, 10, 200, 120))
{
    auto r = Control(2, name, rect);
    r->Str2 = name;
    r->Int5 = mode;
    return r;
}

// A multi-line text (kind 4): Enter order Int5; empty texts allowed (Ext1) unless required.
inline std::unique_ptr<CDlgFile1> RichEdit(const QString &name, int enterOrder = -1,
                                           const QRect &rect = QRect(10, 10, 200, 60))
{
    auto r = Control(4, name, rect);
    r->Int5 = enterOrder;
    r->Ext1 = 1;
    return r;
}

// A check box (kind 5): caption Str2 = name, checked value Str3, unchecked value Str4.
inline std::unique_ptr<CDlgFile1> CheckBox(const QString &name, const QString &checked = "1",
                                           const QString &unchecked = "0",
                                           const QRect &rect = QRect(10, 10, 80, 20))
{
    auto r = Control(5, name, rect);
    r->Str2 = name;
    r->Str3 = checked;
    r->Str4 = unchecked;
    return r;
}

// A drop-down list (kind 6): option source Str2, list style Int6 (0 editable, 1 list only),
// default option Str4; empty values allowed (Ext1).
inline std::unique_ptr<CDlgFile1> DropDown(const QString &name, const QString &source,
                                           int style = 0, const QString &defaultOption = QString(),
                                           const QRect &rect = QRect(10, 10, 120, 20))
{
    auto r = Control(6, name, rect);
    r->Str2 = source;
    r->Int6 = style;
    r->Str4 = defaultOption;
    r->Ext1 = 1;
    return r;
}

// A date/time picker (kind 7): display format Int6 (0 date, 1 date and time, 2 time), the
// "none" box Ext1.
inline std::unique_ptr<CDlgFile1> DateTime(const QString &name, int format = 1, int allowEmpty = 0,
                                           const QRect &rect = QRect(10, 10, 160, 22))
{
    auto r = Control(7, name, rect);
    r->Int6 = format;
    r->Ext1 = allowEmpty;
    return r;
}

// A radio button (kind 11): caption Str2, its value when checked.
inline std::unique_ptr<CDlgFile1> Radio(const QString &name, const QString &caption,
                                        const QRect &rect = QRect(10, 10, 60, 20))
{
    auto r = Control(11, name, rect);
    r->Str2 = caption;
    return r;
}

// A checked list (kind 20): option source Str2.
inline std::unique_ptr<CDlgFile1> CheckList(const QString &name, const QString &source,
                                            const QRect &rect = QRect(10, 10, 120, 80))
{
    auto r = Control(20, name, rect);
    r->Str2 = source;
    return r;
}

// A tab strip (kind 13): its pages (TabPage records) go into its Children, in tab order.
inline std::unique_ptr<CDlgFile1> TabStrip(const QString &name,
                                           const QRect &rect = QRect(10, 10, 300, 200))
{
    return Control(13, name, rect);
}

// A page of a tab strip (kind 14): title Str1, tip text Str2, no geometry; the page's controls go
// into its Children.
inline std::unique_ptr<CDlgFile1> TabPage(const QString &title, const QString &tip = QString())
{
    auto r = std::make_unique<CDlgFile1>();
    r->Kind = 14;
    r->Str1 = title;
    r->Str2 = tip;
    return r;
}

// A data-bound tree (kind 21) over a self-referencing table: statement Str2 (with a filter
// macro), table Str3, root text Str4, ID field Str5, parent-ID field Str6, node-name field Str7,
// key fields Str8 = the ID field; the ADO type of both ID fields in Int5 and Int6.
inline std::unique_ptr<CDlgFile1> Tree(const QString &name, const QString &sql, const QString &table,
                                       const QString &idField, const QString &parentField,
                                       const QString &nameField, int idType,
                                       const QRect &rect = QRect(10, 10, 200, 300))
{
    auto r = Control(21, name, rect);
    r->Str2 = sql;
    r->Str3 = table;
    r->Str4 = table;
    r->Str5 = idField;
    r->Str6 = parentField;
    r->Str7 = nameField;
    r->Str8 = idField;
    r->Int5 = idType;
    r->Int6 = idType;
    return r;
}

// A data-collection grid (kind 22): its column document Str2.
inline std::unique_ptr<CDlgFile1> CollectionGrid(const QString &name, const QString &columns,
                                                 const QRect &rect = QRect(10, 10, 300, 150))
{
    auto r = Control(22, name, rect);
    r->Str2 = columns;
    return r;
}

// An icon table (kind 25): query Str2, title field Str8, icon size "32*32", tiles 70 x 70 with
// spacings 10.
inline std::unique_ptr<CDlgFile1> IconView(const QString &name, const QString &sql,
                                           const QString &titleField,
                                           const QRect &rect = QRect(10, 10, 300, 300))
{
    auto r = Control(25, name, rect);
    r->Str2 = sql;
    r->Str8 = titleField;
    r->Str9 = QStringLiteral("32*32");
    r->Int6 = r->Int7 = 70;
    r->Int8 = r->Int9 = 10;
    return r;
}

// A report-style pick list (kind 27): statement Str2, value column Str3, column list Str4.
inline std::unique_ptr<CDlgFile1> PickList(const QString &name, const QString &sql,
                                           const QString &valueField, const QString &columns,
                                           const QRect &rect = QRect(10, 10, 250, 200))
{
    auto r = Control(27, name, rect);
    r->Str2 = sql;
    r->Str3 = valueField;
    r->Str4 = columns;
    return r;
}

// Builders of every stored kind with a value other than the default in each slot the kind
// stores (texts name their slot, numbers are distinct), as a designer would save them after
// editing every property. Kinds with a font get a font that differs in face, height, weight and
// colour.
inline void FilledFont(CDlgFile1 &r)
{
    r.Font.SetFaceName(QStringLiteral("黑体"));
    r.Font.SetHeight(-16);
    r.Font.SetWeight(700);
    r.Font.SetColor(0x0000FF);
}

inline std::unique_ptr<CDlgFile1> FilledLabel(const QString &name, const QRect &rect = QRect(10, 10, 80, 20))
{
    auto r = Control(1, name, rect);
    r->Str2 = QStringLiteral("标签");
    r->Str3 = QStringLiteral("select 1");
    r->Str5 = QStringLiteral("<Contents/>");
    r->Int5 = 3;
    r->Int6 = 1;
    r->Int7 = 1;
    r->Int8 = 2;
    r->Ext1 = r->Ext2 = r->Ext3 = r->Ext4 = 1;
    r->Ext5 = 1;
    FilledFont(*r);
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledGroupBox(const QString &name, const QRect &rect = QRect(10, 40, 200, 120))
{
    auto r = Control(2, name, rect);
    r->Str2 = QStringLiteral("框");
    r->Int5 = 2;
    r->Ext1 = 1;
    r->Ext2 = 1;
    FilledFont(*r);
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledEdit(const QString &name, const QRect &rect = QRect(10, 10, 120, 22))
{
    auto r = Control(3, name, rect);
    r->Str2 = QStringLiteral("default");
    r->Str5 = QStringLiteral("messages");
    r->Str6 = QStringLiteral("select a from t");
    r->Str7 = QStringLiteral("a;b");
    r->Str8 = QStringLiteral("E1=a");
    r->Str9 = QStringLiteral("<ITEM/>");
    r->Str10 = QStringLiteral("select count(*) as Count from t");
    r->Int5 = 4;
    r->Int6 = 1;
    r->Int7 = 2;
    r->Int11 = 1;
    r->Int12 = 5;
    r->Ext1 = 2;
    r->Ext2 = 0;
    r->Ext3 = 1;
    r->Ext4 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledRichEdit(const QString &name, const QRect &rect = QRect(10, 10, 200, 60))
{
    auto r = Control(4, name, rect);
    r->Int5 = 6;
    r->Int6 = 1;
    r->Ext1 = 0;
    r->Ext2 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledCheckBox(const QString &name, const QRect &rect = QRect(10, 10, 80, 20))
{
    auto r = Control(5, name, rect);
    r->Str2 = QStringLiteral("选择");
    r->Str3 = QStringLiteral("Y");
    r->Str4 = QStringLiteral("N");
    r->Str5 = QStringLiteral("messages");
    r->Int5 = 7;
    r->Int6 = 1;
    r->Int7 = 1;
    r->Ext1 = 1;
    r->Ext2 = 1;
    FilledFont(*r);
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledDropDown(const QString &name, const QRect &rect = QRect(10, 10, 120, 20))
{
    auto r = Control(6, name, rect);
    r->Str2 = QStringLiteral("a;b;c");
    r->Str3 = QStringLiteral("messages");
    r->Str4 = QStringLiteral("@1");
    r->Int5 = 8;
    r->Int6 = 1;
    r->Int7 = 1;
    r->Ext1 = 0;
    r->Ext2 = 1;
    r->Ext3 = 1;
    r->Ext4 = 1;
    FilledFont(*r);
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledDateTime(const QString &name, const QRect &rect = QRect(10, 10, 160, 22))
{
    auto r = Control(7, name, rect);
    r->Str2 = QStringLiteral("messages");
    r->Int5 = 9;
    r->Int6 = 2;
    r->Int7 = 1;
    r->Ext1 = 1;
    r->Ext2 = 1;
    r->Ext3 = 1;
    return r;
}

// Str19, Str29 and Str30 stay empty: the grid does not store them.
inline std::unique_ptr<CDlgFile1> FilledGrid(const QString &name, const QRect &rect = QRect(10, 100, 300, 200))
{
    auto r = Control(8, name, rect);
    QString *texts[] = {&r->Str2, &r->Str3, &r->Str4, &r->Str5, &r->Str6, &r->Str7, &r->Str8,
                        &r->Str9, &r->Str10, &r->Str11, &r->Str12, &r->Str13, &r->Str14,
                        &r->Str15, &r->Str16, &r->Str17, &r->Str18, &r->Str20, &r->Str21,
                        &r->Str22, &r->Str23, &r->Str24, &r->Str25, &r->Str26, &r->Str27,
                        &r->Str28, &r->Str31, &r->Str32, &r->Str33, &r->Str34, &r->Str35};
    int n = 0;
    for (QString *text : texts)
        *text = QStringLiteral("grid text %1").arg(++n);
    r->Int5 = 20;
    r->Int6 = 1;
    r->Int7 = 2;
    r->Int8 = 1;
    r->Int9 = 3;
    r->Int10 = 1;
    r->Int11 = 1;
    r->Int12 = 1;
    r->Ext1 = r->Ext2 = r->Ext3 = 1;
    r->Ext4 = 0;
    r->Ext5 = r->Ext6 = r->Ext7 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledPicture(const QString &name, const QRect &rect = QRect(10, 10, 64, 64))
{
    auto r = Control(9, name, rect);
    r->Int5 = 1;
    r->Ext1 = 1;
    r->Ext2 = 0;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledOle(const QString &name, const QRect &rect = QRect(10, 10, 64, 64))
{
    auto r = Control(10, name, rect);
    r->Int5 = 1;
    r->Ext1 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledRadio(const QString &name, const QRect &rect = QRect(10, 10, 60, 20))
{
    auto r = Control(11, name, rect);
    r->Str2 = QStringLiteral("单选");
    r->Str3 = QStringLiteral("messages");
    r->Int5 = 1;
    FilledFont(*r);
    return r;
}

// With icon bytes (any non-empty block: the record keeps them as they are).
inline std::unique_ptr<CDlgFile1> FilledButton(const QString &name, const QRect &rect = QRect(10, 10, 80, 26),
                                               const QByteArray &icon = QByteArray("icon bytes"))
{
    auto r = Control(12, name, rect);
    r->Str2 = QStringLiteral("确定");
    r->Str3 = QStringLiteral("update t set a=1");
    r->Str4 = QStringLiteral("参数-7");
    r->Str5 = QStringLiteral("checks");
    r->Str6 = QStringLiteral("ok tip");
    r->Str7 = QStringLiteral("failure tip");
    r->Str8 = QStringLiteral("messages");
    r->Str9 = QStringLiteral("hover");
    r->Str10 = QStringLiteral("是");
    r->Int5 = 2;
    r->Int6 = 1;
    r->Int7 = 1;
    r->Int8 = 0x70;
    r->Ext1 = 1;
    r->Blob1 = icon;
    FilledFont(*r);
    return r;
}

// Its pages are records of their own: add TabPage records to its Children.
inline std::unique_ptr<CDlgFile1> FilledTabStrip(const QString &name, const QRect &rect = QRect(10, 10, 300, 200))
{
    return Control(13, name, rect);
}

inline std::unique_ptr<CDlgFile1> FilledChart(const QString &name, const QRect &rect = QRect(10, 10, 200, 150))
{
    auto r = Control(15, name, rect);
    r->Str2 = QStringLiteral("G1");
    r->Str3 = QStringLiteral("x");
    r->Str4 = QStringLiteral("y-255");
    r->Str5 = QStringLiteral("chart");
    r->Str6 = QStringLiteral("X");
    r->Str7 = QStringLiteral("Y");
    r->Int5 = 3;
    r->Int7 = 0;
    r->Int8 = 45;
    r->Int9 = 2;
    r->Int11 = 1;
    r->Ext1 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledCheckList(const QString &name, const QRect &rect = QRect(10, 10, 120, 80))
{
    auto r = Control(20, name, rect);
    r->Str2 = QStringLiteral("a;b");
    r->Int5 = 2;
    r->Int6 = 1;
    r->Ext1 = 1;
    r->Ext2 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledTree(const QString &name, const QRect &rect = QRect(10, 10, 200, 300))
{
    auto r = Control(21, name, rect);
    QString *texts[] = {&r->Str2, &r->Str3, &r->Str4, &r->Str5, &r->Str6, &r->Str7,
                        &r->Str8, &r->Str9, &r->Str10, &r->Str11, &r->Str12, &r->Str13};
    int n = 0;
    for (QString *text : texts)
        *text = QStringLiteral("tree text %1").arg(++n);
    r->Int5 = 3;
    r->Int6 = 3;
    r->Ext1 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledCollectionGrid(const QString &name, const QRect &rect = QRect(10, 10, 300, 150))
{
    auto r = Control(22, name, rect);
    r->Str2 = QStringLiteral("<Data><COL FieldText=\"A\" FieldWidth=\"80\" ColType=\"1\" SelStr=\"\"/></Data>");
    r->Str3 = QStringLiteral("messages");
    r->Ext1 = r->Ext2 = r->Ext3 = 1;
    return r;
}

// No statement: the view's first request finds nothing to show.
inline std::unique_ptr<CDlgFile1> FilledIconView(const QString &name, const QRect &rect = QRect(10, 10, 300, 300))
{
    auto r = Control(25, name, rect);
    QString *texts[] = {&r->Str3, &r->Str4, &r->Str5, &r->Str6, &r->Str7, &r->Str8,
                        &r->Str10, &r->Str11, &r->Str12, &r->Str13, &r->Str14, &r->Str15,
                        &r->Str16, &r->Str17};
    int n = 0;
    for (QString *text : texts)
        *text = QStringLiteral("icon text %1").arg(++n);
    r->Str2 = QStringLiteral("select 1 as A where 1=0");
    r->Str9 = QStringLiteral("48*48");
    r->Int5 = 600;
    r->Int6 = 80;
    r->Int7 = 90;
    r->Int8 = 5;
    r->Int9 = 6;
    r->Int10 = 1;
    r->Int11 = 20;
    r->Ext1 = 1;
    r->Ext2 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledPickList(const QString &name, const QRect &rect = QRect(10, 10, 250, 200))
{
    auto r = Control(27, name, rect);
    r->Str2 = QStringLiteral("select 1 as A where 1=0");
    r->Str3 = QStringLiteral("A");
    r->Str4 = QStringLiteral("<ITEM><ITEM WIDTH=\"80\">A</ITEM></ITEM>");
    r->Int5 = 1; // display only
    r->Ext1 = 1; // hidden
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledMap(const QString &name, const QRect &rect = QRect(10, 10, 200, 150))
{
    auto r = Control(24, name, rect);
    r->Str2 = QStringLiteral("参数-7");
    r->Str3 = QStringLiteral("select track");
    r->Str4 = QStringLiteral("select markers");
    r->Ext1 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledHtml(const QString &name, const QRect &rect = QRect(10, 10, 200, 150))
{
    auto r = Control(26, name, rect);
    r->Str2 = QStringLiteral("http://localhost/");
    r->Str3 = QStringLiteral("messages");
    r->Ext1 = 0;
    r->Ext2 = 1;
    return r;
}

inline std::unique_ptr<CDlgFile1> FilledProgress(const QString &name, const QRect &rect = QRect(10, 10, 200, 20))
{
    auto r = Control(28, name, rect);
    QString *texts[] = {&r->Str2, &r->Str3, &r->Str4, &r->Str5, &r->Str6, &r->Str7, &r->Str8,
                        &r->Str9, &r->Str10, &r->Str11, &r->Str12, &r->Str13, &r->Str14};
    int n = 0;
    for (QString *text : texts)
        *text = QStringLiteral("progress text %1").arg(++n);
    r->Ext1 = 1;
    return r;
}

// The filled record of a kind; null for a kind without a builder.
inline std::unique_ptr<CDlgFile1> Filled(int kind, const QString &name)
{
    switch (kind) {
    case 1: return FilledLabel(name);
    case 2: return FilledGroupBox(name);
    case 3: return FilledEdit(name);
    case 4: return FilledRichEdit(name);
    case 5: return FilledCheckBox(name);
    case 6: return FilledDropDown(name);
    case 7: return FilledDateTime(name);
    case 8: return FilledGrid(name);
    case 9: return FilledPicture(name);
    case 10: return FilledOle(name);
    case 11: return FilledRadio(name);
    case 12: return FilledButton(name);
    case 13: return FilledTabStrip(name);
    case 15: return FilledChart(name);
    case 20: return FilledCheckList(name);
    case 21: return FilledTree(name);
    case 22: return FilledCollectionGrid(name);
    case 24: return FilledMap(name);
    case 25: return FilledIconView(name);
    case 26: return FilledHtml(name);
    case 27: return FilledPickList(name);
    case 28: return FilledProgress(name);
    default: return nullptr;
    }
}

// A behaviour list: a Contents document of ITEM elements with the given attributes and text.
struct ListItem {
    QList<QPair<QString, QString>> attributes;
    QString text;
};
inline QString BehaviourList(const QList<ListItem> &items)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("Contents"));
    for (const ListItem &item : items) {
        w.writeStartElement(QStringLiteral("ITEM"));
        for (const auto &[name, value] : item.attributes)
            w.writeAttribute(name, value);
        w.writeCharacters(item.text);
        w.writeEndElement();
    }
    w.writeEndElement();
    return text;
}

// The button "保存" (kind 12) that sends the message type (MT_SAVE for a save) to the window.
inline std::unique_ptr<CDlgFile1> SaveButton(const QString &window, int messageType)
{
    auto save = Control(12, QStringLiteral("Save"), QRect(300, 10, 80, 24));
    save->Str2 = QStringLiteral("保存");
    save->Str8 = BehaviourList({{{{QStringLiteral("ACCEPT"), window},
                                  {QStringLiteral("SENDCON"), QStringLiteral("0")},
                                  {QStringLiteral("MESSAGETYPE"), QString::number(messageType)}},
                                 QString()}});
    save->Int8 = -1;
    return save;
}

} // namespace design

// A new system database in a temporary folder, opened by a data gateway that the request path
// uses: every SendRequest and PostRequest of the test runs in the in-process data service.
class DesignDatabase {
public:
    DesignDatabase()
    {
        g_nNetSign = 0;
        m_path = m_dir.path() + QStringLiteral("/system.mdb");
        m_ok = m_dir.isValid() && CreateAccessDatabase(m_path)
            && m_gateway.UseConnection()->Open(
                QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(m_path));
        SetRequestGateway(m_ok ? &m_gateway : nullptr);
    }
    ~DesignDatabase() { SetRequestGateway(nullptr); }

    bool isValid() const { return m_ok; }
    CDbConnection &db() { return m_gateway.DataService().Connection(); }
    CDataGateway &gateway() { return m_gateway; }
    bool execute(const QString &sql) { return db().Execute(sql); }

    // A model node; with a root record, its design in ShowObject.
    bool storeNode(int id, int nodeType, const CDlgFile1 *root, const QString &name = QString(),
                   int showType = 0)
    {
        if (!execute(QStringLiteral("delete from model where ID=%1").arg(id))
            || !execute(QStringLiteral("insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                       "values(%1,0,'%2',%3,%4)")
                            .arg(id)
                            .arg(name.isEmpty() ? QStringLiteral("N%1").arg(id) : name)
                            .arg(nodeType)
                            .arg(showType)))
            return false;
        if (!root)
            return true;
        CADORecordset rs(&db());
        if (!rs.OpenQuery(QStringLiteral("select ID,ShowObject from model where ID=%1").arg(id))
            || rs.GetRecordCount() < 1)
            return false;
        // The wrapper writes a record back only inside an edit.
        rs.Edit();
        return rs.SetFieldObject(root, QStringLiteral("ShowObject")) && rs.Update();
    }
    bool storeDesign(int id, const CDlgFile1 &root, int nodeType = 2)
    {
        return storeNode(id, nodeType, &root);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    CDataGateway m_gateway;
    bool m_ok = false;
};
