#pragma once
// The font both workbook writers give every cell: the Traditional-Chinese default font of
// Excel, 12 points, Big5 character set, and the row height that goes with it. The fitted
// column widths are counted in its digit width.

#include <QString>

#include <cstdint>

namespace kp::workbook {

inline const QString kFontName = QStringLiteral("新細明體");
inline constexpr std::uint16_t kFontHeight = 240;  // twips (1/20 point)
inline constexpr std::uint8_t kBig5Charset = 136;
inline constexpr std::uint16_t kRowHeight = 330;  // twips: the default row height for that font

}  // namespace kp::workbook
