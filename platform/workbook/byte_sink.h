#pragma once
// A growing run of bytes written little-endian, as every number in a BIFF8 record and in a
// compound file is. Records and sectors are written straight into it; a few fields whose
// value is known only later (a sheet's stream position) are patched in place.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kp::workbook {

class ByteSink {
public:
    void Put_U8(std::uint8_t v) { bytes_.append(static_cast<char>(v)); }
    void Put_U16(std::uint16_t v);
    void Put_U32(std::uint32_t v);
    void Put_U64(std::uint64_t v);
    void Put_F64(double v);
    void Put_Bytes(const QByteArray& bytes) { bytes_.append(bytes); }
    // The UTF-16LE code units of text, without a length or terminator.
    void Put_Utf16(const QString& text);
    // Latin-1 bytes of text; only for text whose characters are all below U+0100.
    void Put_Latin1(const QString& text);
    void Put_Zeros(qsizetype count) { bytes_.append(count, '\0'); }

    // Overwrite bytes at an earlier position.
    void Patch_U16(qsizetype position, std::uint16_t v);
    void Patch_U32(qsizetype position, std::uint32_t v);

    qsizetype Size() const { return bytes_.size(); }
    const QByteArray& Bytes() const { return bytes_; }
    QByteArray Take() { return std::move(bytes_); }
    void Reserve(qsizetype size) { bytes_.reserve(size); }

private:
    QByteArray bytes_;
};

}  // namespace kp::workbook
