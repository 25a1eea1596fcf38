// Pages laid out and painted as they come into sight.

#include "platform/preview/page_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kp::report {

namespace {
constexpr int kGap = 12;                         // pixels around each page
constexpr size_t kKeptPages = 8;                 // drawn pages kept for scrolling back, at most
constexpr qint64 kKeptBytes = qint64(64) << 20;  // and at most this much of them, but one
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 4;
}  // namespace

// fit_ starts as Page, so the first resizeEvent replaces the zoom of 1 that these bars are set
// for.
PageView::PageView(const Document& doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc) {
    setObjectName(QStringLiteral("pages"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    Update_Scroll_Bars();
}

// Twips become screen pixels: at 96 dpi and zoom 1 a page 12240 twips wide is 816 pixels. The
// floor of 1 keeps Step() and the page image from being empty.
QSize PageView::Page_Pixels() const {
    const double per_twip = zoom_ * logicalDpiX() / double(kTwipsPerInch);
    return QSize(std::max(1, int(std::lround(doc_.page_width * per_twip))),
                 std::max(1, int(std::lround(doc_.page_height * per_twip))));
}

int PageView::Step() const { return Page_Pixels().height() + kGap; }

// The page is read before zoom_ changes, because Current_Page divides by Step(). The images kept
// have the old size and are dropped, and the bars get their new range before Go_To_Page, as
// setValue is held within that range.
void PageView::Set_Zoom(double zoom) {
    fit_ = Fit::None;
    const int page = Current_Page();
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    drawn_.clear();
    Update_Scroll_Bars();
    Go_To_Page(page);
}

void PageView::Set_Fit(Fit fit) {
    const int page = Current_Page();
    fit_ = fit;
    Apply_Fit();
    Go_To_Page(page);
}

void PageView::Apply_Fit() {
    if (fit_ == Fit::None) return;
    // The area is measured as if no scroll bars were shown, so the zoom does not depend on whether
    // they are.
    const QSize area = maximumViewportSize() - QSize(2 * kGap, 2 * kGap);
    const double dpi = logicalDpiX() / double(kTwipsPerInch);
    const double width_zoom = area.width() / (doc_.page_width * dpi);
    const double page_zoom = std::min(width_zoom, area.height() / (doc_.page_height * dpi));
    const double zoom = std::clamp(fit_ == Fit::Width ? width_zoom : page_zoom, kMinZoom, kMaxZoom);
    if (zoom != zoom_) {
        zoom_ = zoom;
        drawn_.clear();
    }
    Update_Scroll_Bars();
}

void PageView::Update_Scroll_Bars() {
    const QSize page = Page_Pixels();
    const QSize view = viewport()->size();
    // Counted in 64 bits and cut to int only for the bar, since many pages at a high zoom may
    // exceed an int.
    const qint64 height = qint64(doc_.Page_Count()) * Step() + kGap;
    verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - view.height(), 0, INT_MAX)));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 20));
    if (changed_) changed_();
}

// With a step of 1068, a scroll value of 1000 and a window 800 high, the middle is at 1400, which
// is page 1. An empty document gives 0.
int PageView::Current_Page() const {
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    return std::clamp(middle / Step(), 0, std::max(0, doc_.Page_Count() - 1));
}

// Any index may be passed, as it is clamped. The repaint and changed_ are asked for here too,
// because setValue does nothing when the value stays the same.
void PageView::Go_To_Page(int index) {
    index = std::clamp(index, 0, std::max(0, doc_.Page_Count() - 1));
    verticalScrollBar()->setValue(index * Step());
    viewport()->update();
    if (changed_) changed_();
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Read before Apply_Fit alters the step between pages, so that the same page is returned to.
    const int page = Current_Page();
    Apply_Fit();
    if (fit_ != Fit::None) Go_To_Page(page);
}

void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    if (changed_) changed_();
}

// The reference holds until the next call or a change of zoom, as both alter drawn_. A page found
// there moves to the front, so the pages unused for longest are dropped first.
const QImage& PageView::Page_Image(int index) {
    auto kept = std::find_if(drawn_.begin(), drawn_.end(),
                             [index](const auto& d) { return d.first == index; });
    if (kept != drawn_.end()) {
        if (kept != drawn_.begin()) {
            auto entry = std::move(*kept);
            drawn_.erase(kept);
            drawn_.push_front(std::move(entry));
        }
        return drawn_.front().second;
    }
    // The image has the screen's physical pixels but is painted in logical ones, which keeps text
    // sharp on scaled screens.
    const qreal ratio = devicePixelRatioF();
    QImage image(Page_Pixels() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    const auto page = doc_.Page_At(index);
    ++laid_out_;
    if (page) {
        const double scale = zoom_ * logicalDpiX() / double(kTwipsPerInch);
        painter.scale(scale, scale);
        painter_.Paint(painter, *page);
    } else {
        painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextWordWrap, page.error().message);
    }
    painter.end();
    drawn_.emplace_front(index, std::move(image));
    // The newest pages within both limits stay; the page just drawn always does.
    qint64 bytes = 0;
    size_t pages = 0;
    // The predicate adds up as it walks from the newest, and everything from the first page over a
    // limit goes. At 1632 by 2112 pixels a page takes 13.8 MB, so four stay.
    drawn_.erase(std::find_if(drawn_.begin(), drawn_.end(),
                              [&](const auto& d) {
                                  bytes += d.second.sizeInBytes();
                                  return ++pages > 1 && (pages > kKeptPages || bytes > kKeptBytes);
                              }),
                 drawn_.end());
    return drawn_.front().second;
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QSize page = Page_Pixels();
    const int x =
        std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    // The first page that may reach into the window: with top 2000 and a step of 1068 this is page
    // 1, which starts at 1080.
    for (int index = std::max(0, (top - kGap) / Step());
         index < doc_.Page_Count() && index * Step() + kGap - top < viewport()->height(); ++index) {
        const int y = index * Step() + kGap - top;
        painter.fillRect(QRect(QPoint(x + 3, y + 3), page), QColor(0, 0, 0, 90));
        painter.drawImage(QPoint(x, y), Page_Image(index));
    }
}

}  // namespace kp::report
