#pragma once
// What a program page (the chart, the map) may load: the files of its own folder and, for the
// map with a tile server, that one web server. Everything else it asks for (a local file by
// script, another host) is refused.
#include <QRegularExpression>
#include <QString>
#include <QUrl>

class PageReach {
public:
    PageReach() = default;
    // folder: the page's own folder. server: a web address or address template (such as
    // "https://{s}.tile.host/{z}/{x}/{y}.png", a "{...}" in the host standing for one name part)
    // whose server the page may reach; empty for none.
    PageReach(const QString &folder, const QString &server);

    bool Allows(const QUrl &url) const;

private:
    QString m_folder; // cleaned, without a trailing "/"
    QString m_scheme;
    int m_port = -1;
    QRegularExpression m_host;
};
