#pragma once
// The resident ID-card reader: the outside library "cardapi3" under Assist/PerSonCard of the
// program folder, loaded for one reading and freed afterwards. Its C functions are kept as the
// reader's vendors ship them; texts are zero-terminated UTF-16 (char16_t).
#include <QLibrary>
#include <QMap>
#include <QString>

class CardApiLibrary {
public:
    // The card fields a reading gives, by the names designers use in mappings.
    using PersonFields = QMap<QString, QString>;

    CardApiLibrary();
    ~CardApiLibrary();
    CardApiLibrary(const CardApiLibrary &) = delete;
    CardApiLibrary &operator=(const CardApiLibrary &) = delete;

    // The library file without its platform suffix: <program folder>/Assist/PerSonCard/cardapi3.
    static QString LibraryPath();
    // The names of the card fields in the person record, in record order.
    static const QStringList &FieldNames();

    // Loads the library; false shows nothing (the caller reports "加载驱动失败").
    bool Load();
    // Opens the reader, reads one card into fields and writes the photo to photoPath, closes the
    // reader. False with the reader's error text (or "动态库函数调用失败") in *error.
    bool ReadPerson(const QString &photoPath, PersonFields *fields, QString *error);

private:
    using OpenFn = int (*)(int, unsigned int, unsigned int);
    using PersonFn = int (*)(void *, const char16_t *);
    using CloseFn = int (*)();
    using ErrorFn = int (*)(char16_t *, unsigned int);

    QString errorText() const;

    QLibrary m_library;
    ErrorFn m_error = nullptr;
};
