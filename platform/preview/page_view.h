#pragma once
// The pages of the preview, one under the other in a scroll area, drawn on demand: only the
// pages in sight are laid out and painted, and the last few drawn are kept for scrolling
// back, so the preview of 20,000 notices takes the memory of a handful of pages.

#include "platform/report/document.h"
#include "platform/report/page_painter.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <deque>
#include <functional>
#include <utility>

namespace kp::report {

class PageView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class Fit { None, Width, Page };

    PageView(const Document& doc, QWidget* parent = nullptr);

    // 1 is the paper's own size on the screen.
    double Zoom() const { return zoom_; }
    void Set_Zoom(double zoom);
    // Keeps the page's width, or the whole page, in the window as it is resized.
    void Set_Fit(Fit fit);
    // The page in the middle of the window (0 is the first).
    int Current_Page() const;
    void Go_To_Page(int index);
    // Told whenever the current page or the zoom changes.
    void On_Change(std::function<void()> changed) { changed_ = std::move(changed); }
    // How many pages have been laid out since the view was made, for those who check that
    // only the pages in sight are.
    int Pages_Laid_Out() const { return laid_out_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize Page_Pixels() const;  // one page at the current zoom
    int Step() const;           // from one page's top to the next
    void Apply_Fit();
    void Update_Scroll_Bars();
    const QImage& Page_Image(int index);

    const Document& doc_;
    PagePainter painter_;
    double zoom_ = 1;
    Fit fit_ = Fit::Page;
    std::deque<std::pair<int, QImage>> drawn_;  // the last pages drawn, newest first
    std::function<void()> changed_;
    int laid_out_ = 0;
};

}  // namespace kp::report
