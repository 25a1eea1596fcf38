#include "byte_sink.h"

#include <bit>

namespace kp::workbook {

// Each number is appended whole: an append a byte would check the room byte by byte.
void ByteSink::Put_U16(std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    bytes_.append(bytes, 2);
}

void ByteSink::Put_U32(std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    bytes_.append(bytes, 4);
}

void ByteSink::Put_U64(std::uint64_t v) {
    Put_U32(static_cast<std::uint32_t>(v));
    Put_U32(static_cast<std::uint32_t>(v >> 32));
}

void ByteSink::Put_F64(double v) { Put_U64(std::bit_cast<std::uint64_t>(v)); }

void ByteSink::Put_Utf16(const QString& text) {
    for (const QChar c : text) Put_U16(c.unicode());
}

void ByteSink::Put_Latin1(const QString& text) {
    for (const QChar c : text) Put_U8(static_cast<std::uint8_t>(c.unicode()));
}

void ByteSink::Patch_U16(qsizetype position, std::uint16_t v) {
    bytes_[position] = static_cast<char>(v);
    bytes_[position + 1] = static_cast<char>(v >> 8);
}

void ByteSink::Patch_U32(qsizetype position, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[position + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace kp::workbook
