/*
 * Turns a page from a SANE device into a BMP file. A scanner object takes the process-wide SANE
 * lock when constructed and keeps it until destroyed. Calls go in order: HasScanner starts the
 * library and remembers the first device, Open needs that name, and Scan needs the open handle.
 * Scan collects the raw bytes of each frame, converts them to an image, merges separate colour
 * frames and saves the result. Cancel only raises an atomic flag, which the reading loop polls.
 */
#include "platform/gui/ImageScanner.h"

#include <QImage>

#include <sane/sane.h>

#include <atomic>
#include <mutex>

namespace platform {

namespace {

// SANE is one library state per process: one scan at a time, from sane_init to sane_exit.
std::mutex &saneSession()
{
    static std::mutex lock;
    return lock;
}

// One frame's bytes as an image: grey or RGB, 1, 8 or 16 bits per sample (16-bit samples keep
// their high byte; SANE writes them in the machine's byte order).
QImage frameImage(const SANE_Parameters &p, const QByteArray &bytes)
{
    const int width = p.pixels_per_line;
    const int bytesPerLine = p.bytes_per_line;
    if (width <= 0 || bytesPerLine <= 0)
        return {};
    // The line count comes from the bytes received, since SANE may report an unknown height. With
    // 300 bytes per line, 100000 bytes give 333 lines, and the last 100 bytes are dropped.
    const int lines = int(bytes.size() / bytesPerLine);
    if (lines <= 0)
        return {};
    const bool rgb = p.format == SANE_FRAME_RGB;
    if (!rgb && p.format != SANE_FRAME_GRAY)
        return {};
    QImage image(width, lines, QImage::Format_RGB32);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (int y = 0; y < lines; ++y) {
        const uchar *line = data + qsizetype(y) * bytesPerLine;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            auto sample = [&](int index) -> int {
                switch (p.depth) {
                case 1: // 1 is black
                    // Bits run from the highest down: sample 10 is in byte 1 under mask 0x20.
                    return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
                case 16:
                    return reinterpret_cast<const quint16 *>(line)[index] >> 8;
                default:
                    return line[index];
                }
            };
            if (rgb)
                out[x] = qRgb(sample(x * 3), sample(x * 3 + 1), sample(x * 3 + 2));
            else {
                const int grey = sample(x);
                out[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return image;
}

class SaneScanner : public ImageScanner {
public:
    // Never waits: if another scanner object holds the lock, this one stays without it for life,
    // and Busy reports that.
    SaneScanner() : m_lock(saneSession(), std::try_to_lock) {}
    ~SaneScanner() override
    {
        // The handle must be closed before sane_exit ends the library. The lock, being a member,
        // is released only after this body, so no other scanner can start SANE in between.
        Close();
        if (m_initialised)
            sane_exit();
    }

    bool HasScanner() override
    {
        // Another scan holds SANE: Busy tells it.
        if (!m_lock.owns_lock())
            return true;
        if (!m_initialised) {
            SANE_Int version = 0;
            m_initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        }
        const SANE_Device **devices = nullptr;
        if (!m_initialised || sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD
            || !devices || !devices[0])
            return false;
        // Copied because SANE's device list is only valid until the next sane_get_devices call or
        // sane_exit.
        m_device = QByteArray(devices[0]->name);
        return true;
    }

    bool Busy() override { return !m_lock.owns_lock(); }

    bool Open() override
    {
        if (m_handle)
            return true;
        return m_initialised && !m_device.isEmpty()
            && sane_open(m_device.constData(), &m_handle) == SANE_STATUS_GOOD;
    }

    bool Scan(const QString &imageFile) override
    {
        // A Cancel that arrives before the scan starts counts too.
        if (!m_handle || m_cancelled)
            return false;
        const QImage page = readPage();
        // SANE wants sane_cancel after the last frame as well as after a failure; it ends the page
        // and lets the handle start another. The flag is tested again below, so a late Cancel
        // still leaves no file.
        sane_cancel(m_handle);
        return !page.isNull() && !m_cancelled && page.save(imageFile, "BMP");
    }

    void Close() override
    {
        if (m_handle)
            sane_close(m_handle);
        m_handle = nullptr;
    }

    void Cancel() override { m_cancelled = true; }

private:
    // The frames of one page, read to their end; a grey page or an RGB page (one frame, or red,
    // green and blue frames one after the other).
    QImage readPage()
    {
        QImage page;
        for (;;) {
            if (sane_start(m_handle) != SANE_STATUS_GOOD)
                return {};
            SANE_Parameters p{};
            // Asked after sane_start, because only then are the parameters exact for this frame.
            if (sane_get_parameters(m_handle, &p) != SANE_STATUS_GOOD)
                return {};
            QByteArray bytes;
            if (!readFrame(&bytes))
                return {};
            if (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) {
                page = frameImage(p, bytes);
            } else {
                // A separate colour frame: its samples go into one channel of the page.
                SANE_Parameters grey = p;
                grey.format = SANE_FRAME_GRAY;
                const QImage channel = frameImage(grey, bytes);
                if (channel.isNull())
                    return {};
                // The first colour frame sets the page size; the black fill keeps the channels not
                // yet read at zero.
                if (page.isNull()) {
                    page = QImage(channel.size(), QImage::Format_RGB32);
                    page.fill(Qt::black);
                }
                const int lines = qMin(page.height(), channel.height());
                for (int y = 0; y < lines; ++y) {
                    auto *out = reinterpret_cast<QRgb *>(page.scanLine(y));
                    const auto *in = reinterpret_cast<const QRgb *>(channel.constScanLine(y));
                    for (int x = 0; x < page.width(); ++x) {
                        // The channel image is grey, so its red part holds the sample itself.
                        const int v = qRed(in[x]);
                        const QRgb o = out[x];
                        out[x] = p.format == SANE_FRAME_RED     ? qRgb(v, qGreen(o), qBlue(o))
                            : p.format == SANE_FRAME_GREEN ? qRgb(qRed(o), v, qBlue(o))
                                                           : qRgb(qRed(o), qGreen(o), v);
                    }
                }
            }
            if (p.last_frame)
                return page;
        }
    }

    bool readFrame(QByteArray *bytes)
    {
        SANE_Byte buffer[32768];
        for (;;) {
            // Checked between reads, so a Cancel takes effect once the current sane_read returns,
            // at most 32768 bytes later.
            if (m_cancelled)
                return false;
            SANE_Int length = 0;
            const SANE_Status status = sane_read(m_handle, buffer, sizeof buffer, &length);
            if (status == SANE_STATUS_EOF)
                return true;
            if (status != SANE_STATUS_GOOD)
                return false;
            bytes->append(reinterpret_cast<const char *>(buffer), length);
        }
    }

    std::unique_lock<std::mutex> m_lock;
    bool m_initialised = false;
    QByteArray m_device;
    SANE_Handle m_handle = nullptr;
    // Never reset: after a Cancel, every later Scan of this object returns false.
    std::atomic<bool> m_cancelled{false};
};

} // namespace

std::unique_ptr<ImageScanner> NewSaneScanner()
{
    return std::make_unique<SaneScanner>();
}

} // namespace platform
