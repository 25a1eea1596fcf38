#include "json_reader.h"

#include <charconv>

namespace kp::platform {
namespace {

// As deep as QJsonDocument reads.
constexpr int kDeepest = 1024;

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

int Hex_Value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code point of the UTF-8 sequence at p (before end), advancing p; -1 when it is not
// well formed (overlong, a surrogate, past U+10FFFF or cut short).
char32_t Utf8_Char(const char*& p, const char* end) {
    const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p[i]); };
    const unsigned char lead = byte(0);
    int length = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead < 0x80) {
        ++p;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return char32_t(-1);
    }
    if (end - p < length) return char32_t(-1);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return char32_t(-1);
        code = (code << 6) | (next & 0x3F);
    }
    p += length;
    return code;
}

// Reads the text of a string whose opening quote is at p, calling unit(c) for each UTF-16
// unit of it; p ends past the closing quote. False when it is not a JSON string.
template <typename Unit>
bool Read_String(const char*& p, const char* end, Unit&& unit) {
    if (p == end || *p != '"') return false;
    ++p;
    while (p != end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            ++p;
            return true;
        }
        if (c < 0x80 && c != '\\') {
            unit(char16_t(c));
            ++p;
            continue;
        }
        if (c != '\\') {
            const char32_t code = Utf8_Char(p, end);
            if (code == char32_t(-1)) return false;
            if (code >= 0x10000) {
                unit(char16_t(0xD800 + ((code - 0x10000) >> 10)));
                unit(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
            } else {
                unit(char16_t(code));
            }
            continue;
        }
        if (end - p < 2) return false;
        const char escaped = p[1];
        p += 2;
        switch (escaped) {
            case '"':
                unit(u'"');
                break;
            case '\\':
                unit(u'\\');
                break;
            case '/':
                unit(u'/');
                break;
            case 'b':
                unit(u'\b');
                break;
            case 'f':
                unit(u'\f');
                break;
            case 'n':
                unit(u'\n');
                break;
            case 'r':
                unit(u'\r');
                break;
            case 't':
                unit(u'\t');
                break;
            case 'u': {
                if (end - p < 4) return false;
                char16_t code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = Hex_Value(p[i]);
                    if (digit < 0) return false;
                    code = char16_t(code * 16 + digit);
                }
                p += 4;
                unit(code);  // a surrogate stands as it is, as QJsonDocument reads it
                break;
            }
            default:
                // Any other byte stands for the character of its value, as QJsonDocument reads it.
                unit(char16_t(static_cast<unsigned char>(escaped)));
        }
    }
    return false;
}

// The end of the number at p; nullptr when it is not one. Read as QJsonDocument reads
// numbers: JSON's own, and also those with no digit on one side of the point (".5", "1.").
const char* Number_End(const char* p, const char* end) {
    if (p != end && *p == '-') ++p;
    const char* const digits = p;
    if (p != end && *p == '0') {
        ++p;
    } else {
        while (p != end && Is_Digit(*p)) ++p;
    }
    const bool whole_part = p != digits;
    bool fraction = false;
    if (p != end && *p == '.') {
        ++p;
        fraction = p != end && Is_Digit(*p);
        while (p != end && Is_Digit(*p)) ++p;
    }
    if (!whole_part && !fraction) return nullptr;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        if (p == end || !Is_Digit(*p)) return nullptr;
        while (p != end && Is_Digit(*p)) ++p;
    }
    return p;
}

bool Literal_At(const char*& p, const char* end, std::string_view word) {
    if (std::size_t(end - p) < word.size() || std::string_view(p, word.size()) != word)
        return false;
    p += word.size();
    return true;
}

}  // namespace

JsonReader::JsonReader(QByteArrayView json) : at_(json.data()), end_(json.data() + json.size()) {
    if (json.size() >= 3 && json.startsWith("\xEF\xBB\xBF")) at_ += 3;
}

void JsonReader::Skip_Blanks() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
}

JsonReader::Kind JsonReader::Next() {
    Skip_Blanks();
    if (at_ == end_) return Kind::End;
    switch (*at_) {
        case '{':
            return Kind::Object;
        case '[':
            return Kind::Array;
        case '"':
            return Kind::String;
        case 't':
        case 'f':
        case 'n':
            return Kind::Literal;
        default:
            return *at_ == '-' || *at_ == '.' || Is_Digit(*at_) ? Kind::Number : Kind::Bad;
    }
}

bool JsonReader::Enter(char open, char close, bool& more) {
    Skip_Blanks();
    if (at_ == end_ || *at_ != open) return false;
    ++at_;
    Skip_Blanks();
    more = at_ == end_ || *at_ != close;
    if (!more) ++at_;
    return true;
}

bool JsonReader::After_Item(char close, bool& more) {
    Skip_Blanks();
    if (at_ == end_) return false;
    if (*at_ != ',' && *at_ != close) return false;
    more = *at_ == ',';
    ++at_;
    return true;
}

bool JsonReader::Name(std::string& storage, std::string_view& name) {
    Skip_Blanks();
    if (at_ == end_ || *at_ != '"') return false;
    // A name without escapes is the bytes themselves, once they are known to be a string.
    const char* plain_end = at_ + 1;
    while (plain_end != end_ && *plain_end != '"' && *plain_end != '\\') ++plain_end;
    const char* const start = at_ + 1;
    const bool plain = plain_end != end_ && *plain_end == '"';
    // Else the name as UTF-8; a lone surrogate is kept in the same form, to match nothing.
    const auto unit = [&](char16_t c) {
        if (plain) return;
        if (c < 0x80) {
            storage += char(c);
        } else if (c < 0x800) {
            storage += char(0xC0 | (c >> 6));
            storage += char(0x80 | (c & 0x3F));
        } else {
            storage += char(0xE0 | (c >> 12));
            storage += char(0x80 | ((c >> 6) & 0x3F));
            storage += char(0x80 | (c & 0x3F));
        }
    };
    if (!Read_String(at_, end_, unit)) return false;
    name =
        plain ? std::string_view(start, std::size_t(plain_end - start)) : std::string_view(storage);
    Skip_Blanks();
    if (at_ == end_ || *at_ != ':') return false;
    ++at_;
    return true;
}

bool JsonReader::String(QString& text) {
    Skip_Blanks();
    if (at_ == end_ || *at_ != '"') return false;
    // A text of ASCII without escapes, the usual one, is taken as it is.
    const char* const start = at_ + 1;
    const char* close = start;
    while (close != end_ && *close != '"' && *close != '\\' &&
           static_cast<unsigned char>(*close) < 0x80)
        ++close;
    if (close != end_ && *close == '"') {
        text = QString::fromLatin1(start, close - start);
        at_ = close + 1;
        return true;
    }
    // Else at most one UTF-16 unit per byte of the JSON text.
    while (close != end_ && *close != '"') close += *close == '\\' && close + 1 != end_ ? 2 : 1;
    text.resize(close - start);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const first = out;
    if (!Read_String(at_, end_, [&](char16_t c) { *out++ = c; })) return false;
    text.resize(out - first);
    return true;
}

bool JsonReader::Number(double& value) {
    Skip_Blanks();
    const char* const last = Number_End(at_, end_);
    if (!last) return false;
    const auto parsed = std::from_chars(at_, last, value);  // beyond a double: not read
    if (parsed.ec != std::errc() || parsed.ptr != last) return false;
    at_ = last;
    return true;
}

bool JsonReader::Null() {
    Skip_Blanks();
    return Literal_At(at_, end_, "null");
}

bool JsonReader::Skip() { return Skip_At(0); }

bool JsonReader::Skip_At(int depth) {
    if (depth >= kDeepest) return false;
    switch (Next()) {
        case Kind::Object:
            return Object([&](std::string_view) { return Skip_At(depth + 1); });
        case Kind::Array:
            return Array([&] { return Skip_At(depth + 1); });
        case Kind::String:
            return Read_String(at_, end_, [](char16_t) {});
        case Kind::Number: {
            double ignored = 0;
            return Number(ignored);
        }
        case Kind::Literal:
            return Literal_At(at_, end_, "true") || Literal_At(at_, end_, "false") ||
                   Literal_At(at_, end_, "null");
        case Kind::End:
        case Kind::Bad:
            return false;
    }
    return false;
}

bool JsonReader::At_End() {
    Skip_Blanks();
    return at_ == end_;
}

}  // namespace kp::platform
