#include "string_table.h"

#include <QHashFunctions>

#include <algorithm>

namespace kp::workbook {

std::size_t StringTable::Slot_Of(const QString& text) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = qHash(text) & mask;
    while (slots_[slot] != 0 && strings_[slots_[slot] - 1] != text) slot = (slot + 1) & mask;
    return slot;
}

void StringTable::Grow() {
    // Twice the slots, a power of two still: at most half of them in use, so that a search
    // meets an empty slot soon.
    slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), 0);
    for (std::size_t i = 0; i < strings_.size(); ++i)
        slots_[Slot_Of(strings_[i])] = static_cast<std::uint32_t>(i + 1);
}

std::uint32_t StringTable::Add(const QString& text) {
    ++uses_;
    if (2 * (strings_.size() + 1) > slots_.size()) Grow();
    const std::size_t slot = Slot_Of(text);
    const bool first = slots_[slot] == 0;
    first_uses_.push_back(first);
    if (first) {
        strings_.push_back(text);
        slots_[slot] = static_cast<std::uint32_t>(strings_.size());
    }
    return slots_[slot] - 1;
}

std::uint32_t StringTable::Next_Use_Position(const QString& text) {
    Q_ASSERT(uses_again_ < first_uses_.size());
    return first_uses_[uses_again_++] ? firsts_again_++ : Position_Of(text);
}

std::uint32_t StringTable::Position_Of(const QString& text) const {
    return slots_.empty() ? 0 : slots_[Slot_Of(text)] - 1;
}

}  // namespace kp::workbook
