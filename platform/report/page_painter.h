#pragma once
// Paints the pages of a document with QPainter: the one drawing routine behind the preview,
// the printer and the PDF exporter. A text that does not fit its box is drawn smaller until
// it does, so nothing on a notice is ever cut off.

#include "platform/report/document.h"

#include <QFont>

#include <map>

class QPainter;

namespace kp::report {

class PagePainter {
public:
    // Paints one page. The painter's coordinates must be twips from the page's top-left
    // corner (scale the painter by device resolution / 1440 first).
    void Paint(QPainter& painter, const Page& page);

    // The font that font_spec names, at its own size, in twips as pixels.
    QFont Font_For(const FontSpec& font_spec);

private:
    void Paint_Text(QPainter& painter, const PageItem& item);

    std::map<const FontSpec*, QFont> fonts_;
};

// Twips per inch: the unit of every position in a template and a document.
inline constexpr int kTwipsPerInch = 1440;

}  // namespace kp::report
