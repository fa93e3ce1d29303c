// Throughput of the archive writer and reader and of the LZARI codec, on 1 MB and 16 MB inputs.
#include "bench/BenchInputs.h"
#include "data/CDlgFile1.h"
#include "data/CGetData.h"
#include "data/CLzariCodec.h"
#include "data/ObjectArchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr qsizetype kMB = 1024 * 1024;

// Best of a few runs, in MB/s of `bytes`.
double Throughput(qsizetype bytes, const std::function<void()> &work)
{
    // Negative means no run has been timed yet, so the first one is always taken.
    qint64 best = -1;
    // Inputs above 4 MB run twice and smaller ones four times.
    const int runs = bytes > 4 * kMB ? 2 : 4;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        const qint64 ns = timer.nsecsElapsed();
        if (best < 0 || ns < best)
            best = ns;
    }
    // Nanoseconds become seconds and bytes become units of 1,048,576: 1 MB in 10 ms gives 100
    // MB/s.
    return double(bytes) / kMB / (double(best) / 1e9);
}

// A window design of about `bytes` in its archive image: many controls with short texts.
std::unique_ptr<CDlgFile1> Design(qsizetype bytes)
{
    auto window = std::make_unique<CDlgFile1>();
    window->Kind = 0;
    // Running estimate of the whole tree's image size. Each control is serialised once by itself
    // and added in, which avoids writing the growing tree again on every pass.
    qsizetype size = 365;
    int n = 0;
    while (size < bytes) {
        auto control = std::make_unique<CDlgFile1>();
        // Cycles through the kinds 0 to 26, so the image mixes control types.
        control->Kind = n % 27;
        control->Left = n;
        control->Str1 = QStringLiteral("控件%1").arg(n);
        control->Str2 = QStringLiteral("select ID, Name from Table%1 where Level like '?level%'").arg(n);
        control->Str5 = QStringLiteral("<Contents><ITEM ACCEPT=\"grid1\" SENDCON=\"0\">1</ITEM></Contents>");
        // Measured before the move below, which leaves control null.
        size += 2 + qsizetype(ObjectToBytes(*control).size()) - 15;
        window->Children.push_back(std::move(control));
        ++n;
    }
    return window;
}

// A reply with a result document and binary buffers making up about `bytes`.
CGetData Reply(qsizetype bytes)
{
    CGetData reply;
    reply.Status = 1;
    QString xml = QStringLiteral("<DATA>");
    // Counts two bytes per UTF-16 unit and stops at half the target; the buffers supply the other
    // half. For 1 MB that is about 262,144 characters and then eight buffers of 64 KB.
    while (xml.size() * 2 < bytes / 2)
        xml += QStringLiteral("<ROW ID=\"%1\" NAME=\"名称\" PRICE=\"12.500000\"/>").arg(xml.size());
    xml += QStringLiteral("</DATA>");
    reply.DataXml = xml;
    for (qsizetype filled = 0; filled < bytes / 2; filled += 64 * 1024)
        reply.Buffers.push_back(std::make_unique<CBuffer>(QByteArray(64 * 1024, 'b')));
    return reply;
}

// Times writing a record to its image and then reading that image back. The order matters, since
// the read uses the image left by the last write.
void ArchiveRows(const char *what, const CObject &record)
{
    QByteArray image;
    // The size argument is computed before Throughput starts, so this extra serialisation is not
    // timed.
    const double write = Throughput(ObjectToBytes(record).size(), [&] { image = ObjectToBytes(record); });
    // A null result aborts the program, but the object read back is not compared with the
    // original.
    const double read = Throughput(image.size(), [&] {
        if (!ReadArchiveImage(image))
            std::abort();
    });
    std::printf("  %-28s %8.2f MB  write %8.1f MB/s  read %8.1f MB/s\n", what,
                double(image.size()) / kMB, write, read);
}

// Times compression, then expansion of the packed bytes it left. Both rates are based on the
// uncompressed size, so they can be compared directly.
void LzariRows(const char *what, const QByteArray &data)
{
    QByteArray packed;
    const double compress = Throughput(data.size(), [&] { packed = CLzariCodec::CompressBytes(data); });
    QByteArray back;
    const double expand = Throughput(data.size(), [&] {
        if (!CLzariCodec::ExpandBytes(packed, &back))
            std::abort();
    });
    // The round trip is checked outside the timed work, so the comparison does not lower the
    // expand rate.
    if (back != data)
        std::abort();
    // The ratio is packed size over original size, so 0.250 means a quarter of the input and a
    // value above 1 means the data grew.
    std::printf("  %-28s %8.2f MB  compress %6.1f MB/s  expand %6.1f MB/s  ratio %.3f\n", what,
                double(data.size()) / kMB, compress, expand, double(packed.size()) / data.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const qsizetype size : {kMB, 16 * kMB}) {
        std::printf("%lld MB inputs (MB/s of the uncompressed or archived size)\n",
                    static_cast<long long>(size / kMB));
        // The inputs are built outside the timed work and released before the next size begins.
        const auto design = Design(size);
        ArchiveRows("design tree (CDlgFile1)", *design);
        const CGetData reply = Reply(size);
        ArchiveRows("reply (CGetData + buffers)", reply);
        LzariRows("LZARI text", TextData(size));
        LzariRows("LZARI random", RandomData(size));
    }
    return 0;
}
