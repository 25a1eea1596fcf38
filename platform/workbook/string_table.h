#pragma once
// The shared strings of a workbook: every text of its text cells once, in the order the cells
// first use them, each found again by its position. The texts are found through an index of
// four-byte positions, which for a sheet of many different texts (a name in every row) takes
// a fraction of the room of a hash of the texts themselves.

#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

namespace kp::workbook {

class StringTable {
public:
    // Counts a use of text and answers its position, adding it when it is new.
    std::uint32_t Add(const QString& text);
    // The position of a text added before.
    std::uint32_t Position_Of(const QString& text) const;
    // The position of the next use, for a writer that comes to the uses again in the order
    // they were added (text being the text of that use): a first use takes the next position
    // without a search, so the texts used once are not looked for again.
    std::uint32_t Next_Use_Position(const QString& text);

    const std::deque<QString>& Strings() const { return strings_; }
    std::uint32_t Uses() const { return uses_; }

private:
    // The slot that holds text, or the empty slot where it would go.
    std::size_t Slot_Of(const QString& text) const;
    void Grow();

    std::deque<QString> strings_;       // grows without moving the texts before
    std::vector<std::uint32_t> slots_;  // 1 + a position, 0 for none; a power of two long
    std::uint32_t uses_ = 0;
    std::vector<bool> first_uses_;    // whether each use was its text's first
    std::size_t uses_again_ = 0;      // uses come to again
    std::uint32_t firsts_again_ = 0;  // first uses among them
};

}  // namespace kp::workbook
