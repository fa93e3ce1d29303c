#pragma once
// The program's string table, by resource number.
#include <QString>

namespace res {

inline const QString IDS_SOCKETS_INIT_FAILED = QStringLiteral("Windows 套接字初始化失败。"); // 104
inline const QString IDS_OLE_INIT_FAILED = QStringLiteral("OLE初始化失败!");                // 105
inline const QString AFX_IDS_APP_TITLE = QStringLiteral("Lumo");                           // 57344

} // namespace res
