#pragma once
// The image scanner seam: finding a scanner, opening it, scanning one page into a BMP file and
// closing it. The program's implementation runs on SANE. A scanner is used from one worker
// thread at a time; Cancel may be called from any thread.
#include <QString>

#include <memory>

namespace platform {

class ImageScanner {
public:
    virtual ~ImageScanner() = default;

    // True when at least one scanner is present.
    virtual bool HasScanner() = 0;
    // True when another scan of this program holds the scanners.
    virtual bool Busy() = 0;
    // Opens the first scanner; true when it is open.
    virtual bool Open() = 0;
    // Scans one page of the open scanner into imageFile (BMP); true when the page was written.
    virtual bool Scan(const QString &imageFile) = 0;
    // Closes the scanner (nothing when none is open).
    virtual void Close() = 0;
    // Ends a running Scan soon, without a page.
    virtual void Cancel() = 0;
};

// The SANE scanner (the devices of the system's SANE configuration, SANE_CONFIG_DIR included).
std::unique_ptr<ImageScanner> NewSaneScanner();

} // namespace platform
