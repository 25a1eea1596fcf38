#pragma once
// Proportional layout of a main form: the controls, drawn at the form's design size, grow and
// shrink with the window so the layout keeps its look when the clerk enlarges or maximises it.
// The form never goes below its design size: smaller sizes leave the controls alone.
//
// A form calls Save_Form_Layout once at the end of its load and Resize_Form from every resize
// event. Each rescale multiplies by the change of the form's size since the previous one, so
// growing and shrinking back returns the controls to their places up to accumulated rounding.
//
// Geometry is held in twips (1/1440 inch, 15 to a pixel at 96 dpi) and rounded to whole twips
// at each rescale, so repeated resizing does not drift by whole pixels. The form's size is its
// client size: a window's frame is known only once it shows, after the design size is taken. What
// the layout does not touch: the status bar (any QStatusBar, or a widget named "stbStatus" or
// "ImageList3"), menus, lines (QFrame HLine/VLine), dialogs and other separate windows, the inner
// parts of composite controls, and widgets that a Qt layout places (the toolbars, menu bar and
// central area of a QMainWindow follow the window through its own layout). Widgets moved by code
// between rescales are taken from where they stand.
//
// A control parked far left (left below −20000 twips) keeps its distance from −75000 twips:
// park hidden controls at kParkedLeftTwips and they stay there at every size.

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kp::ui {

inline constexpr int kTwipsPerPixel = 15;  // at 96 dpi
inline constexpr int kParkedLeftTwips = -75000;

// The screen's twips per pixel for the form, horizontally and vertically (15 at 96 dpi).
QPointF Screen_Twips_Per_Pixel(const QWidget& form);

class FormLayout {
public:
    FormLayout() = default;
    // Applies screen_twips_per_pixel at the first rescale instead of the form's screen's.
    explicit FormLayout(QPointF screen_twips_per_pixel)
        : screen_twips_per_pixel_(screen_twips_per_pixel) {}

    // Records the form's present size as its design size and as the size of the last
    // rescale, and marks the first rescale pending.
    void Save_Form_Layout(const QWidget& form);

    // Rescales every control by the change of the form's size since the last rescale. Does
    // nothing before Save_Form_Layout, while the form is minimised, or when the form is
    // narrower or lower than its design size (the last size then stays as it was). The first
    // rescale also multiplies by the screen's twips per pixel / 15, adapting the design to a
    // screen of another resolution. Drop-down combo boxes and one-line text boxes keep their
    // height; a table's column widths are scaled too.
    void Resize_Form(QWidget& form);

    // The geometry the layout holds for a control, in twips (its pixels × 15 when the layout
    // holds none, or the control was moved since).
    QRect Twips_Of(const QWidget& control) const;
    // The same for the column widths of a table.
    std::vector<int> Column_Twips_Of(const QWidget& table) const;

    // The form's size at the last rescale and at Save_Form_Layout, in twips; 0 before it.
    std::int32_t Last_Height() const { return last_height_; }
    std::int32_t Last_Width() const { return last_width_; }
    std::int32_t Minimum_Height() const { return minimum_height_; }
    std::int32_t Minimum_Width() const { return minimum_width_; }
    bool First_Rescale_Pending() const { return first_rescale_pending_; }

private:
    // What the layout last gave a control: its twips, and the pixels they became, by which
    // it notices a control that code has moved since.
    struct Placement {
        QPointer<QWidget> control;
        QRect twips;
        QRect pixels;
        std::vector<int> column_twips;
        std::vector<int> column_pixels;
    };

    const Placement* Held(const QWidget& control) const;
    void Rescale(QWidget& control, double fx, double fy);

    std::int32_t last_height_ = 0;
    std::int32_t last_width_ = 0;
    std::int32_t minimum_height_ = 0;
    std::int32_t minimum_width_ = 0;
    bool first_rescale_pending_ = false;
    std::optional<QPointF> screen_twips_per_pixel_;
    std::unordered_map<const QWidget*, Placement> placements_;
};

}  // namespace kp::ui
