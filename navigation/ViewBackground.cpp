/*
 * Lets the user pick a picture and stores it as the navigation view's background file. Cancelling,
 * an unreadable file or a file that is no picture ends quietly with false; only a failed write is
 * reported.
 */
#include "navigation/ViewBackground.h"

#include "foundation/Session.h"
#include "platform/ErrorSink.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

bool ReplaceViewBackground(QWidget *owner)
{
    const QString chosen = platform::prompt().openFileName(
        owner, QString(), QString(),
        QStringLiteral("Picture Files (*.jpg *.jpeg *.bmp *.png *.gif);;All Files (*)"));
    if (chosen.isEmpty())
        return false;
    QFile source(chosen);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (QImage::fromData(bytes).isNull())
        return false; // not a picture: the background stays
    // The bytes are stored unconverted, so a chosen PNG also lies under the .jpg name.
    const QString target = ProgramPath(QStringLiteral("\\Res\\background.jpg"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile file(target);
    // Without commit() QSaveFile leaves the old target in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ReportError(QStringLiteral("无法写入背景图片: ") + target);
        return false;
    }
    return true;
}
