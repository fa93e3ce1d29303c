/*
 * Reads one person's data from a card through C functions looked up by name in a loaded library,
 * and returns it as texts keyed by field name. Load comes first; ReadPerson then opens the reader,
 * has the library fill one fixed-size record, cuts it up by the offset table and closes the
 * reader. Failures give false plus a text from errorText, which relies on the m_error pointer that
 * ReadPerson stores.
 */
#include "controls/CardApiLibrary.h"

#include "foundation/Session.h"
#include "foundation/ProcessFacts.h"

#include <array>
#include <cstring>

namespace {

constexpr int kErrorBufferChars = 64;
// The person record the reader fills: zero-terminated UTF-16 texts at fixed byte offsets.
constexpr int kPersonRecordBytes = 1024;
struct CardField {
    const char16_t *name;
    int offset;
    bool date;
};
constexpr std::array<CardField, 9> kCardFields{{
    {u"姓名", 0, false},
    {u"性别", 32, false},
    {u"民族", 36, false},
    {u"出生年月", 56, true},
    {u"地址", 76, false},
    {u"身份证号码", 148, false},
    {u"签发机构", 188, false},
    {u"有效起始时间", 220, true},
    {u"有效终止时间", 240, true},
}};

// Copies each character out because an offset into the bytes carries no alignment promise for
// char16_t. Reading ends at the zero or at the end of the record, whichever comes first.
QString textAt(const QByteArray &record, int offset)
{
    QString text;
    for (int i = offset; i + 1 < record.size(); i += 2) {
        char16_t c;
        std::memcpy(&c, record.constData() + i, sizeof c);
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

// Eight digits (year, month, day) as "yyyy-mm-dd".
QString dateText(const QString &digits)
{
    return QStringLiteral("%1-%2-%3").arg(digits.left(4), digits.mid(4, 2), digits.mid(6, 2));
}

} // namespace

CardApiLibrary::CardApiLibrary() = default;

CardApiLibrary::~CardApiLibrary()
{
    // QLibrary's own destructor leaves the library loaded, so the unload must be asked for here.
    if (m_library.isLoaded())
        m_library.unload();
}

QString CardApiLibrary::LibraryPath()
{
    return g_process.ProgramDir + QStringLiteral("/Assist/PerSonCard/cardapi3");
}

const QStringList &CardApiLibrary::FieldNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const CardField &f : kCardFields)
            list << QString::fromUtf16(f.name);
        return list;
    }();
    return names;
}

bool CardApiLibrary::Load()
{
    m_library.setFileName(LibraryPath());
    return m_library.load();
}

QString CardApiLibrary::errorText() const
{
    if (!m_error)
        return QStringLiteral("动态库函数调用失败");
    char16_t buffer[kErrorBufferChars] = {};
    m_error(buffer, kErrorBufferChars);
    buffer[kErrorBufferChars - 1] = 0;
    return QString::fromUtf16(buffer);
}

bool CardApiLibrary::ReadPerson(const QString &photoPath, PersonFields *fields, QString *error)
{
    auto open = reinterpret_cast<OpenFn>(m_library.resolve("OpenCardReader"));
    auto person = reinterpret_cast<PersonFn>(m_library.resolve("GetPersonMsgW"));
    auto close = reinterpret_cast<CloseFn>(m_library.resolve("CloseCardReader"));
    // Stored before the check below, so that a library lacking one of the other functions can
    // still word its own error.
    m_error = reinterpret_cast<ErrorFn>(m_library.resolve("GetErrorTextW"));
    if (!open || !person || !close) {
        *error = errorText();
        return false;
    }
    if (open(0, 2, 115200) != 0) {
        *error = errorText();
        return false;
    }
    QByteArray record(kPersonRecordBytes, '\0');
    const std::u16string photo = photoPath.toStdU16String();
    // The error text is fetched before close, so the closing call cannot replace it; fields is
    // still untouched here.
    if (person(record.data(), photo.c_str()) != 0) {
        *error = errorText();
        close();
        return false;
    }
    for (const CardField &f : kCardFields) {
        const QString value = textAt(record, f.offset);
        fields->insert(QString::fromUtf16(f.name), f.date ? dateText(value) : value);
    }
    close();
    return true;
}
