#pragma once
// Paints the pages of a document with QPainter: the one drawing routine behind the preview,
// the printer and the PDF exporter. A text that does not fit its box is drawn smaller until
// it does, so nothing on a notice is ever cut off.
//
// One painter serves a whole run: each font is made once per size, and the size a text is
// drawn at is found once per text and box, so the labels repeated on every notice are
// measured once and every text is shaped only to be drawn.

#include "platform/report/document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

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
    struct SizedFont {
        QFont font;
        QFontMetricsF metrics;
    };
    // A text in its box, as far as the size it fits at depends on them.
    struct FitKey {
        const FontSpec* font;
        int width, height, flags;
        QString text;
        bool operator==(const FitKey&) const = default;
        friend size_t qHash(const FitKey& k, size_t seed) {
            return qHashMulti(seed, k.font, k.width, k.height, k.flags, k.text);
        }
    };

    // A one-line text shaped in the painter's font, at the painter's resolution.
    struct ShapedKey {
        const SizedFont* font;
        int dpi;
        QString text;
        bool operator==(const ShapedKey&) const = default;
        friend size_t qHash(const ShapedKey& k, size_t seed) {
            return qHashMulti(seed, k.font, k.dpi, k.text);
        }
    };

    void Paint_Text(QPainter& painter, const PageItem& item);
    const SizedFont& Font_At(const FontSpec& font_spec, int pixel_size);
    const SizedFont& Fitted_Font(const PageItem& item, int flags);
    const QTextLayout& Shaped(QPainter& painter, const SizedFont& font, const QString& text);

    std::map<const FontSpec*, QFont> fonts_;
    std::map<std::pair<const FontSpec*, int>, SizedFont> sized_fonts_;
    QHash<FitKey, const SizedFont*> fitted_;  // emptied when it grows large: names vary
    struct ShapedHash {
        size_t operator()(const ShapedKey& k) const { return qHash(k, 0); }
    };
    // Emptied when it grows large, as fitted_ is.
    std::unordered_map<ShapedKey, std::unique_ptr<QTextLayout>, ShapedHash> shaped_;
    const SizedFont* painter_font_ = nullptr;  // the font set on the painter in this page
};

// Twips per inch: the unit of every position in a template and a document.
inline constexpr int kTwipsPerInch = 1440;

}  // namespace kp::report
