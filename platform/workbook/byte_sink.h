#pragma once
// A growing run of bytes written little-endian, as every number in a BIFF8 record and in a
// compound file is. Records and sectors are written straight into it; a few fields whose
// value is known only later (a record's length, a sheet's stream position) are patched in
// place. A sink on a device hands its bytes on in pieces, so that a long stream is never held
// whole.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

class QIODevice;

namespace kp::workbook {

class ByteSink {
public:
    // The bytes stay in the sink.
    ByteSink() = default;
    // Position 0 of the sink is out's position now; the bytes go on to out at Drain and
    // Finish, and a patch of bytes already handed on is written there in place.
    explicit ByteSink(QIODevice& out);

    void Put_U8(std::uint8_t v) { *Room(1) = static_cast<char>(v); }
    void Put_U16(std::uint16_t v) {
        char* at = Room(2);
        at[0] = static_cast<char>(v);
        at[1] = static_cast<char>(v >> 8);
    }
    void Put_U32(std::uint32_t v) {
        char* at = Room(4);
        for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(v >> (8 * i));
    }
    void Put_U64(std::uint64_t v);
    void Put_F64(double v);
    void Put_Bytes(const QByteArray& bytes) {
        std::memcpy(Room(bytes.size()), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    // The UTF-16LE code units of text, without a length or terminator.
    void Put_Utf16(QStringView text);
    // Latin-1 bytes of text; only for text whose characters are all below U+0100.
    void Put_Latin1(QStringView text);
    void Put_Zeros(qsizetype count) {
        std::memset(Room(count), 0, static_cast<std::size_t>(count));
    }

    // Overwrite bytes at an earlier position.
    void Patch_U16(qsizetype position, std::uint16_t v);
    void Patch_U32(qsizetype position, std::uint32_t v);

    // Every byte put so far, handed on or not.
    qsizetype Size() const { return handed_on_ + used_; }
    // The bytes of a sink without a device.
    QByteArray Bytes() const { return bytes_.left(used_); }
    QByteArray Take() {
        bytes_.truncate(used_);
        used_ = 0;
        return std::move(bytes_);
    }
    void Reserve(qsizetype size) {
        if (size > bytes_.size()) bytes_.resize(size);
    }

    // Hands the bytes held so far on to the device once they make a piece; only where every
    // byte held is final except through Patch (no record half written). Without a device it
    // does nothing.
    void Drain();
    // Hands every byte held on; false when writing to the device failed at any point. A sink
    // without a device answers true.
    bool Finish();

private:
    char* Room(qsizetype count) {
        if (used_ + count > bytes_.size()) Grow(count);
        char* at = bytes_.data() + used_;
        used_ += count;
        return at;
    }
    void Grow(qsizetype count);
    void Patch(qsizetype position, const char* bytes, qsizetype count);
    void Hand_On();

    QByteArray bytes_;  // the room; the first used_ bytes are the sink's
    qsizetype used_ = 0;
    QIODevice* out_ = nullptr;
    qint64 base_ = 0;          // out's position of the sink's position 0
    qsizetype handed_on_ = 0;  // bytes already written to out
    bool failed_ = false;
};

}  // namespace kp::workbook
