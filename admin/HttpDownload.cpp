/*
 * Streams an HTTP body into a QSaveFile while a local event loop keeps the progress window alive,
 * so the call returns only once the reply has finished. Data is written as it arrives, the rest is
 * taken after the loop, and only then is the file committed.
 */
#include "admin/HttpDownload.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QSaveFile>

bool DownloadToFile(const QUrl &address, const QString &path, QWidget *owner)
{
    if (!address.isValid() || address.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = network.get(request);
    QProgressDialog progress(QStringLiteral("正在下载 %1").arg(address.toDisplayString()),
                             QStringLiteral("取消"), 0, 0, owner);
    progress.setObjectName(QStringLiteral("HttpDownload"));
    progress.setMinimumDuration(500);
    bool written = true;
    QObject::connect(reply, &QNetworkReply::readyRead, &file, [&] {
        // The status test keeps the body of an error page out of the file.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
            && file.write(reply->readAll()) < 0)
            written = false;
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &progress, [&](qint64 got, qint64 total) {
        // Counts in units of 1024 bytes to fit an int. An unknown total arrives as -1 and gives
        // maximum 0, which shows a busy bar.
        progress.setMaximum(int(qMax<qint64>(0, total / 1024)));
        progress.setValue(int(got / 1024));
    });
    // Aborting makes the reply finish with an error, which ends the loop and fails the test below.
    QObject::connect(&progress, &QProgressDialog::canceled, reply, &QNetworkReply::abort);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would never
    // end.
    if (!reply->isFinished())
        loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && written
        && file.write(reply->readAll()) >= 0;
    reply->deleteLater();
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
