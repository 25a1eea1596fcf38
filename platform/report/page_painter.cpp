// Drawing of lines, boxes and fitted texts.

#include "platform/report/page_painter.h"

#include "platform/report/form_fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace kp::report {

QFont PagePainter::Font_For(const FontSpec& font_spec) {
    auto it = fonts_.find(&font_spec);
    if (it != fonts_.end()) return it->second;
    Register_Form_Fonts();
    QFont font;
    font.setFamilies(With_Form_Fonts(font_spec.families));
    font.setPixelSize(std::max(1, int(font_spec.points * 20 + 0.5)));  // 20 twips to the point
    font.setBold(font_spec.bold);
    // Glyphs straight from the faces' character maps: shaping a Latin run may put in a
    // ligature (fi, ffl) or a digit after a letter that no character maps to, and the PDF's
    // text would lose those characters. Scripts that cannot be read unshaped are shaped still.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    font.setHintingPreference(QFont::PreferNoHinting);
    fonts_.emplace(&font_spec, font);
    return font;
}

const PagePainter::SizedFont& PagePainter::Font_At(const FontSpec& font_spec, int pixel_size) {
    const auto key = std::pair(&font_spec, pixel_size);
    auto it = sized_fonts_.find(key);
    if (it == sized_fonts_.end()) {
        QFont font = Font_For(font_spec);
        font.setPixelSize(pixel_size);
        it = sized_fonts_.emplace(key, SizedFont{font, QFontMetricsF(font)}).first;
    }
    return it->second;
}

const PagePainter::SizedFont& PagePainter::Fitted_Font(const PageItem& item, int flags) {
    FitKey key{item.font, item.width, item.height, flags, item.text};
    if (auto it = fitted_.constFind(key); it != fitted_.constEnd()) return **it;

    // Shrink a text that would not fit, a step at a time, down to a size that does.
    const QRectF box(0, 0, item.width, item.height);
    const SizedFont* chosen = &Font_At(*item.font, Font_For(*item.font).pixelSize());
    for (int size = chosen->font.pixelSize(); size > 20; size = size * 9 / 10) {
        chosen = &Font_At(*item.font, size);
        if (item.wrap) {
            const QRectF needed = chosen->metrics.boundingRect(box, flags, item.text);
            if (needed.height() <= box.height() + 0.5 && needed.width() <= box.width() + 0.5) {
                break;
            }
        } else if (chosen->metrics.horizontalAdvance(item.text) <= box.width()) {
            break;
        }
    }
    if (fitted_.size() >= 20000) fitted_.clear();
    fitted_.insert(std::move(key), chosen);
    return *chosen;
}

const QTextLayout& PagePainter::Shaped(QPainter& painter, const SizedFont& font,
                                       const QString& text) {
    ShapedKey key{&font, painter.device()->logicalDpiY(), text};
    auto it = shaped_.find(key);
    if (it != shaped_.end()) return *it->second;
    // As QPainter::drawText lays out one line: trailing blanks kept, no width limit.
    auto layout = std::make_unique<QTextLayout>(text, painter.font(), painter.device());
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    if (shaped_.size() >= 4000) shaped_.clear();
    return *shaped_.emplace(std::move(key), std::move(layout)).first->second;
}

void PagePainter::Paint_Text(QPainter& painter, const PageItem& item) {
    int flags = Qt::AlignVCenter | Qt::TextDontClip;
    flags |= item.align == Align::Left    ? Qt::AlignLeft
             : item.align == Align::Right ? Qt::AlignRight
                                          : Qt::AlignHCenter;
    if (item.wrap) flags |= Qt::TextWordWrap;
    const SizedFont& font = Fitted_Font(item, flags);
    if (painter_font_ != &font) {
        painter.setFont(font.font);
        painter_font_ = &font;
    }
    const QRectF box(item.x, item.y, item.width, item.height);
    // Texts drawText would change (line breaks, tabs) or break into lines go through it.
    const bool one_line = !item.wrap && std::none_of(item.text.begin(), item.text.end(),
                                                     [](QChar c) { return c.unicode() < 0x20; });
    if (!one_line) {
        painter.drawText(box, flags, item.text);
        return;
    }
    // One line sits on the baseline of the element's own font. Centred by the line as laid
    // out, a text drawn by the Chinese fallback font (taller ascent and descent) would sit
    // lower than the digits of the element beside it on the same printed line.
    const QTextLine line = Shaped(painter, font, item.text).lineAt(0);
    const qreal advance = line.horizontalAdvance();
    const qreal x = item.align == Align::Left    ? box.left()
                    : item.align == Align::Right ? box.right() - advance
                                                 : box.center().x() - advance / 2;
    const qreal baseline = box.center().y() + (font.metrics.ascent() - font.metrics.descent()) / 2;
    line.draw(&painter, QPointF(x, baseline - line.ascent()));
}

void PagePainter::Paint(QPainter& painter, const Page& page) {
    painter.save();
    painter_font_ = nullptr;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
            case ElementKind::Line:
            case ElementKind::Box: {
                QPen pen(Qt::black);
                pen.setWidthF(item.line_width);
                pen.setStyle(item.line_style == LineStyle::Dash ? Qt::DashLine : Qt::SolidLine);
                if (item.line_width <= 0) pen = QPen(Qt::NoPen);
                painter.setPen(pen);
                if (item.kind == ElementKind::Line) {
                    painter.drawLine(
                        QLineF(item.x, item.y, item.x + item.width, item.y + item.height));
                } else {
                    painter.setBrush(item.fill.isEmpty() ? QBrush(Qt::NoBrush)
                                                         : QBrush(QColor(item.fill)));
                    painter.drawRect(QRectF(item.x, item.y, item.width, item.height));
                    painter.setBrush(Qt::NoBrush);
                }
                break;
            }
            default:
                painter.setPen(Qt::black);
                Paint_Text(painter, item);
                break;
        }
    }
    painter.restore();
}

}  // namespace kp::report
