#include "codepage.h"

#include <unicode/ucnv.h>

#include <memory>

namespace kp::codepage {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's name for the Windows table; "windows-950" alone maps to an older variant on some builds.
constexpr const char* kCp950 = "windows-950-2000";

Converter Open_Converter() {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(kCp950, &status));
    if (U_FAILURE(status)) return nullptr;
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(c.get(), "?", 1, &status);
    return c;
}

}  // namespace

QByteArray To_Cp950(const QString& text) {
    if (text.isEmpty()) return {};
    Converter c = Open_Converter();
    if (!c) return text.toLatin1();
    QByteArray out(text.size() * 2 + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(c.get(), out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(text.utf16()),
                                      static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(n);
        status = U_ZERO_ERROR;
        ucnv_fromUChars(c.get(), out.data(), n, reinterpret_cast<const UChar*>(text.utf16()),
                        static_cast<int32_t>(text.size()), &status);
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
    out.resize(n);
    return out;
}

QString From_Cp950(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    Converter c = Open_Converter();
    if (!c) return QString::fromLatin1(bytes);
    QString out(bytes.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(out.data()),
                                    static_cast<int32_t>(out.size()), bytes.constData(),
                                    static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
    out.resize(n);
    return out;
}

}  // namespace kp::codepage
