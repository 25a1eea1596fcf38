/*
 * Appends values to one resizable room and, on a device, empties that room in pieces. handed_on_
 * counts the bytes that have left, so sink positions keep their meaning and Patch can tell which
 * side a byte is on. A device error only sets failed_, which Finish reports.
 */
#include "byte_sink.h"

#include <QIODevice>

#include <algorithm>
#include <bit>

namespace kp::workbook {
namespace {

// What a sink on a device holds before it hands its bytes on: large enough that a write is
// rare, small enough to stay in the cache.
constexpr qsizetype kPiece = 256 * 1024;

}  // namespace

ByteSink::ByteSink(QIODevice& out) : out_(&out), base_(out.pos()) {}

void ByteSink::Grow(qsizetype count) {
    // At least doubling keeps repeated small puts cheap: with 4,090 of 4,096 bytes used, a put of
    // 10 gives 8,192, not 4,100.
    bytes_.resize(std::max({used_ + count, 2 * bytes_.size(), qsizetype{4096}}));
}

void ByteSink::Put_U64(std::uint64_t v) {
    Put_U32(static_cast<std::uint32_t>(v));
    Put_U32(static_cast<std::uint32_t>(v >> 32));
}

void ByteSink::Put_F64(double v) { Put_U64(std::bit_cast<std::uint64_t>(v)); }

void ByteSink::Put_Utf16(QStringView text) {
    char* at = Room(text.size() * 2);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, text.utf16(), static_cast<std::size_t>(text.size()) * 2);
        return;
    }
    for (const QChar c : text) {
        *at++ = static_cast<char>(c.unicode());
        *at++ = static_cast<char>(c.unicode() >> 8);
    }
}

void ByteSink::Put_Latin1(QStringView text) {
    char* at = Room(text.size());
    for (const QChar c : text) *at++ = static_cast<char>(c.unicode());
}

void ByteSink::Patch(qsizetype position, const char* bytes, qsizetype count) {
    // Bytes still held are patched in the room; those handed on, on the device.
    if (position < handed_on_) {
        // A patch may straddle the border: with 100 bytes handed on, 4 bytes at position 98 go
        // half to the device and half to the start of the room.
        const qsizetype on_device = std::min(count, handed_on_ - position);
        const qint64 end = out_->pos();
        // The device must be seekable. Going back to end matters, as the next Hand_On writes
        // wherever the device stands.
        failed_ = failed_ || !out_->seek(base_ + position) ||
                  out_->write(bytes, on_device) != on_device || !out_->seek(end);
        position += on_device;
        bytes += on_device;
        count -= on_device;
    }
    if (count > 0) std::memcpy(bytes_.data() + (position - handed_on_), bytes, std::size_t(count));
}

void ByteSink::Patch_U16(qsizetype position, std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    Patch(position, bytes, 2);
}

void ByteSink::Patch_U32(qsizetype position, std::uint32_t v) {
    char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(v >> (8 * i));
    Patch(position, bytes, 4);
}

void ByteSink::Hand_On() {
    if (used_ == 0) return;
    failed_ = failed_ || out_->write(bytes_.constData(), used_) != used_;
    // Counted even after a failed write, so that Size and later patch positions stay consistent.
    handed_on_ += used_;
    used_ = 0;
}

void ByteSink::Drain() {
    if (out_ && used_ >= kPiece) Hand_On();
}

bool ByteSink::Finish() {
    if (!out_) return true;
    Hand_On();
    return !failed_;
}

}  // namespace kp::workbook
