// A stand-in for the ID-card reader library, built by the tests: the reader's C functions over
// one fixed card. LUMO_FAKE_CARD chooses a failure ("open": the reader does not open, "read": no
// card). Built without the reading functions (FAKE_CARD_NO_READ) it offers only the error text.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int g_opened = 0;
int g_closed = 0;
const char16_t *g_error = u"动态库内部错误";

[[maybe_unused]] const char *mode()
{
    const char *m = std::getenv("LUMO_FAKE_CARD");
    return m ? m : "";
}

[[maybe_unused]] void put(unsigned char *record, int offset, const char16_t *text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    std::memcpy(record + offset, text, (n + 1) * sizeof(char16_t));
}

} // namespace

FAKE_EXPORT int GetErrorTextW(char16_t *buffer, unsigned int chars)
{
    unsigned int i = 0;
    for (; g_error[i] && i + 1 < chars; ++i)
        buffer[i] = g_error[i];
    buffer[i] = 0;
    return 0;
}

// Counters for the tests: how often the reader was opened and closed.
FAKE_EXPORT void FakeCardCounters(int *opened, int *closed)
{
    *opened = g_opened;
    *closed = g_closed;
}

#ifndef FAKE_CARD_NO_READ
FAKE_EXPORT int OpenCardReader(int port, unsigned int type, unsigned int baud)
{
    if (port != 0 || type != 2 || baud != 115200 || std::strcmp(mode(), "open") == 0) {
        g_error = u"读卡器未连接";
        return 1;
    }
    ++g_opened;
    return 0;
}

FAKE_EXPORT int GetPersonMsgW(void *person, const char16_t *photoPath)
{
    if (std::strcmp(mode(), "read") == 0) {
        g_error = u"请放卡";
        return 2;
    }
    auto *record = static_cast<unsigned char *>(person);
    put(record, 0, u"张三");
    put(record, 32, u"男");
    put(record, 36, u"汉");
    put(record, 56, u"19800102");
    put(record, 76, u"北京市东城区");
    put(record, 148, u"110101198001020011");
    put(record, 188, u"北京市公安局");
    put(record, 220, u"20100101");
    put(record, 240, u"20300101");
    std::string path;
    for (const char16_t *p = photoPath; *p; ++p)
        path.push_back(char(*p < 0x80 ? *p : '_'));
    std::ofstream(path, std::ios::binary) << "BM";
    return 0;
}

FAKE_EXPORT int CloseCardReader()
{
    ++g_closed;
    return 0;
}
#endif
