#pragma once
// The shared strings of a workbook: every text of its text cells once, in the order the cells
// first use them, each found again by its position. The texts are found through an index of
// four-byte positions, which for a sheet of many different texts (a name in every row) takes
// a fraction of the room of a hash of the texts themselves.

#include <QString>

#include <cstdint>
#include <vector>

namespace kp::workbook {

class StringTable {
public:
    // Counts a use of text and answers its position, adding it when it is new.
    std::uint32_t Add(const QString& text);
    // The position of a text added before.
    std::uint32_t Position_Of(const QString& text) const;

    const std::vector<QString>& Strings() const { return strings_; }
    std::uint32_t Uses() const { return uses_; }

private:
    // The slot that holds text, or the empty slot where it would go.
    std::size_t Slot_Of(const QString& text) const;
    void Grow();

    std::vector<QString> strings_;
    std::vector<std::uint32_t> slots_;  // 1 + a position, 0 for none; a power of two long
    std::uint32_t uses_ = 0;
};

}  // namespace kp::workbook
