#pragma once
// "卡片", the data tab that the suites of a troubled server save through: the first record of the
// table Notes (ID 1, memo "first") with its memo box.
#include "data/CDlgFile1.h"
#include "tests/common/DesignBuilder.h"

#include <QStringList>

#include <memory>

namespace notescard {

// The statements that make Notes with its record.
inline QStringList Statements()
{
    return {QStringLiteral("create table Notes(ID int primary key, MEMO varchar(40))"),
            QStringLiteral("insert into Notes(ID, MEMO) values(1, 'first')")};
}

inline std::unique_ptr<CDlgFile1> Window()
{
    auto root = design::Window(QStringLiteral("卡片"), 400, 200);
    root->Str3 = QStringLiteral("select * from Notes where ID=1");
    root->Str4 = QStringLiteral("Notes");
    root->Str5 = QStringLiteral("ID");
    auto memo = design::Control(3, QStringLiteral("MEMO"), QRect(80, 10, 200, 22));
    memo->Ext2 = 1;
    root->Children.push_back(std::move(memo));
    return root;
}

} // namespace notescard
