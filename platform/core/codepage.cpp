#include "codepage.h"

#include <unicode/ucnv.h>

#include <algorithm>

namespace kp::codepage {
namespace {

// ICU's name for the Windows table; "windows-950" alone maps to an older variant on some builds.
constexpr const char* kCp950 = "windows-950-2000";

// ASCII is itself in code page 950.
bool Is_Ascii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

void Cp950Codec::Closer::operator()(UConverter* converter) const { ucnv_close(converter); }

Cp950Codec::Cp950Codec() {
    UErrorCode status = U_ZERO_ERROR;
    converter_.reset(ucnv_open(kCp950, &status));
    if (U_FAILURE(status)) {
        converter_.reset();
        return;
    }
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter_.get(), "?", 1, &status);
}

QByteArray Cp950Codec::Encode(const QString& text) {
    if (text.isEmpty()) return {};
    if (!converter_ || Is_Ascii(text)) return text.toLatin1();
    QByteArray out(text.size() * 2 + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(converter_.get(), out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(text.utf16()),
                                      static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(n);
        status = U_ZERO_ERROR;
        ucnv_fromUChars(converter_.get(), out.data(), n, reinterpret_cast<const UChar*>(text.utf16()),
                        static_cast<int32_t>(text.size()), &status);
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
    out.resize(n);
    return out;
}

QString Cp950Codec::Decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    if (!converter_) return QString::fromLatin1(bytes);
    QString out(bytes.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(converter_.get(), reinterpret_cast<UChar*>(out.data()),
                                    static_cast<int32_t>(out.size()), bytes.constData(),
                                    static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
    out.resize(n);
    return out;
}

QByteArray To_Cp950(const QString& text) {
    if (text.isEmpty()) return {};
    if (Is_Ascii(text)) return text.toLatin1();
    return Cp950Codec().Encode(text);
}

QString From_Cp950(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    return Cp950Codec().Decode(bytes);
}

}  // namespace kp::codepage
