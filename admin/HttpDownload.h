#pragma once
// Downloads one address into a file with a progress window: the file appears only when the
// whole body arrived with HTTP status 200 (it is written beside its name and renamed), so a
// failed or cancelled download leaves no partial file and an earlier file untouched.
#include <QString>
#include <QUrl>

class QWidget;

bool DownloadToFile(const QUrl &address, const QString &path, QWidget *owner);
