#include "codepage.h"

#include <unicode/ucnv.h>

#include <algorithm>

namespace kp::codepage {
namespace {

// ICU's name for the Windows table; "windows-950" alone maps to an older variant on some builds.
constexpr const char* kCp950 = "windows-950-2000";

// ASCII is itself in code page 950.
bool Is_Ascii(QStringView text) {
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
    QByteArray out;
    Append(out, text);
    return out;
}

void Cp950Codec::Append(QByteArray& bytes, QStringView text) {
    if (text.isEmpty()) return;
    const qsizetype start = bytes.size();
    if (Is_Ascii(text)) {  // as its own bytes, without the converter
        bytes.resize(start + text.size());
        char* out = bytes.data() + start;
        for (const QChar c : text) *out++ = static_cast<char>(c.unicode());
        return;
    }
    if (!converter_) {
        bytes += text.toLatin1();
        return;
    }
    // A character takes at most two bytes; the room is cut to what was written.
    const auto convert = [&](qsizetype room, UErrorCode& status) {
        bytes.resize(start + room);
        return ucnv_fromUChars(converter_.get(), bytes.data() + start, static_cast<int32_t>(room),
                               reinterpret_cast<const UChar*>(text.utf16()),
                               static_cast<int32_t>(text.size()), &status);
    };
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = convert(text.size() * 2 + 8, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        n = convert(n, status);
    }
    const bool failed = U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING;
    bytes.resize(failed ? start : start + n);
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
