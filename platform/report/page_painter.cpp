// Drawing of lines, boxes and fitted texts.

#include "platform/report/page_painter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace kp::report {

QFont PagePainter::Font_For(const FontSpec& font_spec) {
    auto it = fonts_.find(&font_spec);
    if (it != fonts_.end()) return it->second;
    QFont font;
    font.setFamilies(font_spec.families);
    font.setPixelSize(std::max(1, int(font_spec.points * 20 + 0.5)));  // 20 twips to the point
    font.setBold(font_spec.bold);
    font.setStyleStrategy(QFont::PreferOutline);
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
    painter.drawText(QRectF(item.x, item.y, item.width, item.height), flags, item.text);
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
                    painter.drawLine(QLineF(item.x, item.y, item.x + item.width,
                                            item.y + item.height));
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
