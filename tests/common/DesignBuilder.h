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
            && m_gateway.Connection().Open(
                QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(m_path));
        SetRequestGateway(m_ok ? &m_gateway : nullptr);
    }
    ~DesignDatabase() { SetRequestGateway(nullptr); }

    bool isValid() const { return m_ok; }
    CDbConnection &db() { return m_gateway.Connection(); }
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
