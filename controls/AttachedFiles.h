#pragma once
// What the picture and the attached-document controls share: their "file:stored" value, the
// upload and download requests for the data service's files, local copies in Temporary, opening
// a local file with the desktop's program, and the upload of a scanned page.
#include <QString>

#include <functional>

class QObject;
class QWidget;

// The reply tags of the two controls' requests.
inline constexpr int kDownloadTag = 1;
inline constexpr int kUploadTag = 2;
inline constexpr int kOpenTag = 3;

// Splits "file:stored" at the last ":" (a file name may hold ":", a stored name never does);
// without one the whole value is the file name.
void SplitAttachedValue(const QString &value, QString *fileName, QString *storedName);
// "file:stored"; empty unless both are set.
QString AttachedValue(const QString &fileName, const QString &storedName);

// A new, empty file in the program's Temporary folder named after the last part of fileName
// (a name with folders, "..", or "\" parts keeps only its last part; a name with nothing left
// becomes "attachment"); a taken name gets "(n)" before its extension. Empty when no file could
// be made.
QString NewTemporaryCopy(const QString &fileName);

// REQ_UPLOAD_FILE of a local file under its display name, answered to control with kUploadTag.
void PostUploadFile(QObject *control, const QString &path, const QString &displayName);
// REQ_DOWNLOAD_FILE of a stored file (the service's attachment folder) to a local path.
void PostDownloadFile(QObject *control, const QString &storedName, const QString &target, int tag);

// The desktop's opener of a local file; true when it started.
using FileOpener = std::function<bool(const QString &path)>;
bool OpenWithDesktop(const QString &path);
// Whether a file runs code when it is opened: executable, or a program or script by its
// extension.
bool IsExecutableFile(const QString &path);
// Opens the file with opener; an executable file only after the user agreed (owner owns the
// question). True when it was opened.
bool OpenLocalFile(QWidget *owner, const QString &path, const FileOpener &opener);

// A scanned page (imageFile, "MyScanPic.bmp") becomes "MyScanPic.jpeg" beside it; on success the
// BMP is deleted and the JPEG uploaded as "MyScanPic.jpeg" to control (*jpegPath is set before
// the upload is posted, as its answer may come at once). False when it could not be converted.
bool UploadScannedPage(QObject *control, const QString &imageFile, QString *jpegPath);
