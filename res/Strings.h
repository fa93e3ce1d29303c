/*
 * Holds interface messages as QString constants, each with its resource number in the trailing
 * comment. As inline variables they have one definition shared by all sources that include them.
 */
#pragma once
// The program's string table, by resource number.
#include <QString>

namespace res {

inline const QString IDS_SOCKETS_INIT_FAILED = QStringLiteral("Windows 套接字初始化失败。"); // 104
inline const QString IDS_OLE_INIT_FAILED = QStringLiteral("OLE初始化失败!");                // 105
inline const QString IDS_REPORT_STRUCTURE = QStringLiteral("正在请求报表结构...");        // 118
inline const QString IDS_REPORT_DONE = QStringLiteral("报表处理完成");                      // 119
inline const QString IDS_REPORT_PROCESSING = QStringLiteral("正在处理报表...");             // 120
inline const QString AFX_IDS_APP_TITLE = QStringLiteral("Lumo");                           // 57344

} // namespace res
