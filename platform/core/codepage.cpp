/*
 * Converts text to and from code page 950 through an ICU converter, and keeps a table of what
 * single characters become. Append, Encoded_Size and Round_Trip walk the text, take ASCII as it
 * stands and ask Learn about the rest; the first character that Learn leaves to the converter
 * makes them drop their partial result and convert the whole text. A null converter_ means Latin-1
 * instead. Converter and table are both changed by calls and have no lock, so one codec must not
 * be used by two threads at once.
 */
#include "codepage.h"

#include <unicode/ucnv.h>

#include <algorithm>

namespace kp::codepage {
namespace {

// ICU's name for the Windows table; "windows-950" alone maps to an older variant on some builds.
constexpr const char* kCp950 = "windows-950-2000";

// ASCII is itself in code page 950.
bool Is_Ascii(QStringView text) {
    // True for an empty text too, which is how Round_Trip hands one back unchanged.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Only for text that Is_Ascii accepted: the cast keeps just the low byte of each character.
void Append_Ascii(QByteArray& bytes, QStringView text) {
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    char* out = bytes.data() + start;
    for (const QChar c : text) *out++ = static_cast<char>(c.unicode());
}

bool Is_Surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The converter's own conversion of the whole text, appended to bytes (nothing on failure).
void Append_Converted(UConverter* converter, QByteArray& bytes, QStringView text) {
    // A character takes at most two bytes; the room is cut to what was written.
    const qsizetype start = bytes.size();
    // Writes from start on each time, so a second try overwrites the first.
    const auto convert = [&](qsizetype room, UErrorCode& status) {
        bytes.resize(start + room);
        return ucnv_fromUChars(converter, bytes.data() + start, static_cast<int32_t>(room),
                               reinterpret_cast<const UChar*>(text.utf16()),
                               static_cast<int32_t>(text.size()), &status);
    };
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = convert(text.size() * 2 + 8, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // ICU functions return at once when handed a failure status, so the overflow is cleared
        // before the second try.
        status = U_ZERO_ERROR;
        // On overflow ICU returned the size it needs. This room is exact and has no place for a
        // NUL, which ICU reports as a warning only.
        n = convert(n, status);
    }
    const bool failed = U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING;
    // Bytes that stood before start are kept in either case.
    bytes.resize(failed ? start : start + n);
}

}  // namespace

void Cp950Codec::Closer::operator()(UConverter* converter) const { ucnv_close(converter); }

Cp950Codec::Cp950Codec() {
    UErrorCode status = U_ZERO_ERROR;
    converter_.reset(ucnv_open(kCp950, &status));
    if (U_FAILURE(status)) {
        // Null is what the other methods test before they fall back to Latin-1.
        converter_.reset();
        return;
    }
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter_.get(), "?", 1, &status);
}

Cp950Codec::~Cp950Codec() = default;

// Needs a converter, which the callers check first. An entry with size 0 and by_converter false
// has not been asked about yet.
const Cp950Codec::Learnt& Cp950Codec::Learn(char16_t c) {
    // The table has 65,536 entries of six bytes, so it is made only when a character beyond ASCII
    // turns up.
    if (!learnt_) learnt_ = std::make_unique<Learnt[]>(0x10000);
    Learnt& learnt = learnt_[c];
    if (learnt.size != 0 || learnt.by_converter) return learnt;
    // Set before the attempts, so that each early return below leaves the character to the
    // converter and it is not tried again.
    learnt.by_converter = true;
    if (Is_Surrogate(c)) return learnt;  // a pair is one character, a lone one "?"
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = ucnv_fromUChars(converter_.get(), bytes, sizeof(bytes),
                                         reinterpret_cast<const UChar*>(&c), 1, &status);
    if (U_FAILURE(status) || size < 1 || size > 2) return learnt;
    UChar back[4];
    status = U_ZERO_ERROR;
    // The bytes must give back exactly one UTF-16 unit, as back holds one and Round_Trip relies on
    // equal lengths. U+4E00 becomes A4 40, which gives U+4E00 again.
    if (ucnv_toUChars(converter_.get(), back, 4, bytes, size, &status) != 1 || U_FAILURE(status))
        return learnt;
    learnt.bytes = {bytes[0], size == 2 ? bytes[1] : '\0'};
    learnt.back = back[0];
    learnt.size = static_cast<std::uint8_t>(size);
    learnt.by_converter = false;
    return learnt;
}

QByteArray Cp950Codec::Encode_Whole(const QString& text) {
    if (!converter_) return text.toLatin1();
    QByteArray out;
    Append_Converted(converter_.get(), out, text);
    return out;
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
    if (Is_Ascii(text)) return Append_Ascii(bytes, text);  // without the converter
    if (!converter_) {
        bytes += text.toLatin1();
        return;
    }
    const qsizetype start = bytes.size();
    // Two bytes for each unit is the most a learnt character takes, so the loop writes without
    // checking the room. "A" followed by U+4E00 reserves four bytes and uses three.
    bytes.resize(start + 2 * text.size());
    char* out = bytes.data() + start;
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            *out++ = static_cast<char>(c.unicode());
            continue;
        }
        const Learnt& learnt = Learn(c.unicode());
        if (learnt.by_converter) {
            // Takes back what the loop wrote, as Append_Converted starts again from the first
            // character.
            bytes.resize(start);
            return Append_Converted(converter_.get(), bytes, text);
        }
        *out++ = learnt.bytes[0];
        if (learnt.size == 2) *out++ = learnt.bytes[1];
    }
    // Counted from the front of the array, so the bytes that were there before are included.
    bytes.resize(out - bytes.constData());
}

qsizetype Cp950Codec::Encoded_Size(QStringView text) {
    if (!converter_) return text.size();  // as toLatin1
    qsizetype size = 0;
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            ++size;
            continue;
        }
        const Learnt& learnt = Learn(c.unicode());
        if (learnt.by_converter) {
            QByteArray bytes;
            // The count so far is dropped, as the converter's size covers the whole text.
            Append_Converted(converter_.get(), bytes, text);
            return bytes.size();
        }
        size += learnt.size;
    }
    return size;
}

QString Cp950Codec::Decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    if (!converter_) return QString::fromLatin1(bytes);
    QString out(bytes.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(converter_.get(), reinterpret_cast<UChar*>(out.data()),
                                    static_cast<int32_t>(out.size()), bytes.constData(),
                                    static_cast<int32_t>(bytes.size()), &status);
    // A failed conversion gives an empty text, the same as empty input.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
    out.resize(n);
    return out;
}

QString Cp950Codec::Round_Trip(const QString& text) {
    if (Is_Ascii(text)) return text;  // ASCII is itself in the code page
    if (!converter_) return Decode(Encode(text));
    // Each learnt character gives back one unit, so the result is as long as text and needs no
    // trimming.
    QString back(text.size(), Qt::Uninitialized);
    QChar* out = back.data();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            *out++ = c;
            continue;
        }
        const Learnt& learnt = Learn(c.unicode());
        if (learnt.by_converter) return Decode(Encode(text));
        *out++ = QChar(learnt.back);
    }
    return back;
}

QByteArray To_Cp950(const QString& text) {
    if (text.isEmpty()) return {};
    if (Is_Ascii(text)) return text.toLatin1();
    // One text: the converter converts it whole, without learning its characters.
    Cp950Codec codec;
    return codec.Encode_Whole(text);
}

QString From_Cp950(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    return Cp950Codec().Decode(bytes);
}

}  // namespace kp::codepage
