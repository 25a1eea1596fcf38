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
    font.setStyleStrategy(QFont::PreferOutline);
    font.setHintingPreference(QFont::PreferNoHinting);
    fonts_.emplace(&font_spec, font);
    return font;
}

void PagePainter::Paint_Text(QPainter& painter, const PageItem& item) {
    QFont font = Font_For(*item.font);
    const QRectF box(item.x, item.y, item.width, item.height);
    int flags = Qt::AlignVCenter | Qt::TextDontClip;
    flags |= item.align == Align::Left    ? Qt::AlignLeft
             : item.align == Align::Right ? Qt::AlignRight
                                          : Qt::AlignHCenter;
    if (item.wrap) flags |= Qt::TextWordWrap;

    // Shrink a text that would not fit, a step at a time, down to a size that does.
    for (int size = font.pixelSize(); size > 20; size = size * 9 / 10) {
        font.setPixelSize(size);
        const QFontMetricsF metrics(font);
        if (item.wrap) {
            const QRectF needed = metrics.boundingRect(box, flags, item.text);
            if (needed.height() <= box.height() + 0.5 && needed.width() <= box.width() + 0.5) {
                break;
            }
        } else if (metrics.horizontalAdvance(item.text) <= box.width()) {
            break;
        }
    }
    painter.setFont(font);
    if (item.wrap || item.text.contains(QLatin1Char('\n'))) {
        painter.drawText(box, flags, item.text);
        return;
    }
    // One line sits on the baseline of the element's own font. Centred by the line Qt lays
    // out, a text drawn by the Chinese fallback font (taller ascent and descent) would sit
    // lower than the digits of the element beside it on the same printed line.
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(item.text);
    const double x = item.align == Align::Left    ? box.left()
                     : item.align == Align::Right ? box.right() - width
                                                  : box.center().x() - width / 2;
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline), item.text);
}

void PagePainter::Paint(QPainter& painter, const Page& page) {
    painter.save();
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
