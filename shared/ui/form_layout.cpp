/*
 * Scales a form's controls in proportion to its window, working in twips and converting to pixels
 * only when a geometry is set. Save_Form_Layout must come first: it records the size that serves
 * as both starting point and lower limit. Each Resize_Form then takes the ratio of the new size to
 * the last one applied, collects the controls and passes them to Rescale. The twips of each
 * control are remembered in placements_, so pixel rounding does not add up over many resizes, and
 * they are used again only while the control still stands where it was put.
 */
#include "form_layout.h"

#include "shared/base/amounts.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kp::ui {
namespace {

// A twips value as the 32-bit whole number a geometry property holds.
int Whole_Twips(double twips) {
    const double whole = Round_Half_Even(twips);
    constexpr double kMax = std::numeric_limits<int>::max() / 2;  // room for the pixel sums
    return static_cast<int>(std::clamp(whole, -kMax, kMax));
}

// Halves go to the even neighbour, so 2.5 pixels become 2 and 3.5 become 4.
int To_Pixels(int twips) {
    return static_cast<int>(Round_Half_Even(twips / double(kTwipsPerPixel)));
}

int To_Twips(int pixels) { return pixels * kTwipsPerPixel; }

QRect To_Twips(const QRect& pixels) {
    return {To_Twips(pixels.x()), To_Twips(pixels.y()), To_Twips(pixels.width()),
            To_Twips(pixels.height())};
}

// A widget skipped here is passed over with all its children, since Collect_Controls does not
// descend into it.
bool Is_Skipped(const QWidget& w) {
    if (w.objectName() == QLatin1String("stbStatus") ||
        w.objectName() == QLatin1String("ImageList3")) {
        return true;
    }
    if (qobject_cast<const QStatusBar*>(&w) || qobject_cast<const QMenuBar*>(&w)) return true;
    if (const auto* frame = qobject_cast<const QFrame*>(&w)) {
        return frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine;
    }
    return false;
}

bool Layout_Holds(const QLayout& layout, const QWidget& w) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (!item) continue;
        if (item->widget() == &w) return true;
        if (const QLayout* inner = item->layout(); inner && Layout_Holds(*inner, w)) return true;
    }
    return false;
}

// Widgets whose place their parent decides: a main window's bars and central area, a tab
// widget's parts, a splitter's panes, and whatever a Qt layout holds.
bool Placed_By_Parent(const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    if (!parent) return true;
    if (qobject_cast<const QMainWindow*>(parent) || qobject_cast<const QTabWidget*>(parent) ||
        qobject_cast<const QSplitter*>(parent)) {
        return true;
    }
    return parent->layout() && Layout_Holds(*parent->layout(), w);
}

// Controls whose child widgets are their own inner parts (a table's viewport and headers, a
// combo box's editor, a toolbar's buttons), not controls of the form.
bool Is_Composite(const QWidget& w) {
    return qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QComboBox*>(&w) ||
           qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QLineEdit*>(&w) ||
           qobject_cast<const QToolBar*>(&w) || qobject_cast<const QTabBar*>(&w) ||
           qobject_cast<const QCalendarWidget*>(&w) || qobject_cast<const QDialogButtonBox*>(&w);
}

// The form's controls in its control order: parents before their children, each level in the
// order the controls were made.
void Collect_Controls(const QWidget& parent, std::vector<QWidget*>& controls) {
    for (QObject* child : parent.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || Is_Skipped(*w)) continue;
        // The two tests are independent: a tab page is not moved itself, being placed by its
        // parent, but the controls on it are still collected.
        if (!Placed_By_Parent(*w)) controls.push_back(w);
        if (!Is_Composite(*w)) Collect_Controls(*w, controls);
    }
}

std::vector<int> Column_Pixels(const QTableView& table) {
    std::vector<int> widths;
    const int columns = table.model() ? table.model()->columnCount() : 0;
    for (int i = 0; i < columns; ++i) widths.push_back(table.columnWidth(i));
    return widths;
}

}  // namespace

QPointF Screen_Twips_Per_Pixel(const QWidget& form) {
    // An inch has 1440 twips, so 96 dots per inch give 15 twips per pixel and 120 give 12; the two
    // directions may differ.
    return {1440.0 / form.logicalDpiX(), 1440.0 / form.logicalDpiY()};
}

void FormLayout::Save_Form_Layout(const QWidget& form) {
    last_height_ = minimum_height_ = To_Twips(form.height());
    last_width_ = minimum_width_ = To_Twips(form.width());
    first_rescale_pending_ = true;
    placements_.clear();
}

void FormLayout::Resize_Form(QWidget& form) {
    // Until Save_Form_Layout has recorded a size there is nothing to scale from, and the divisions
    // below would be by zero.
    if (last_height_ == 0 || last_width_ == 0) return;
    if (form.isMinimized()) return;
    const std::int32_t height = To_Twips(form.height());
    const std::int32_t width = To_Twips(form.width());
    // The last size is left alone here, so the next accepted size is measured from the layout the
    // controls really have. Saved at 6000 and grown to 9000, a form shrunk to 5000 changes
    // nothing; at 7500 the factor is then 7500 / 9000.
    if (height < minimum_height_ || width < minimum_width_) return;

    double fy = double(height) / last_height_;
    double fx = double(width) / last_width_;
    // The screen's own twips per pixel enter the factors once, in the first call that gets past
    // the checks above; later ratios start from a layout that already includes them.
    if (first_rescale_pending_) {
        first_rescale_pending_ = false;
        const QPointF screen = screen_twips_per_pixel_.value_or(Screen_Twips_Per_Pixel(form));
        fy *= screen.y() / kTwipsPerPixel;
        fx *= screen.x() / kTwipsPerPixel;
    }

    std::vector<QWidget*> controls;
    Collect_Controls(form, controls);
    for (QWidget* control : controls) Rescale(*control, fx, fy);
    // The map is keyed by address, so entries of destroyed controls are dropped here.
    std::erase_if(placements_, [](const auto& entry) { return entry.second.control.isNull(); });

    last_height_ = height;
    last_width_ = width;
}

// Gives the remembered placement only if it is still true. A control moved or resized by other
// code no longer matches its pixels, and a new control at a destroyed one's address fails the
// pointer test; both are then measured afresh.
const FormLayout::Placement* FormLayout::Held(const QWidget& control) const {
    const auto found = placements_.find(&control);
    if (found == placements_.end()) return nullptr;
    const Placement& held = found->second;
    if (held.control.data() != &control || held.pixels != control.geometry()) return nullptr;
    return &held;
}

QRect FormLayout::Twips_Of(const QWidget& control) const {
    const Placement* held = Held(control);
    return held ? held->twips : To_Twips(control.geometry());
}

std::vector<int> FormLayout::Column_Twips_Of(const QWidget& table) const {
    const auto* view = qobject_cast<const QTableView*>(&table);
    if (!view) return {};
    const std::vector<int> pixels = Column_Pixels(*view);
    const Placement* held = Held(table);
    // One changed column width, such as one dragged by the user, makes all the columns be taken
    // from their pixels again.
    if (held && held->column_pixels == pixels) return held->column_twips;
    std::vector<int> twips;
    for (int p : pixels) twips.push_back(To_Twips(p));
    return twips;
}

void FormLayout::Rescale(QWidget& control, double fx, double fy) {
    // Both must be read before setGeometry below, because the remembered values count only while
    // the old geometry stands.
    const QRect was = Twips_Of(control);
    std::vector<int> columns = Column_Twips_Of(control);

    // A control parked far outside the window stays parked at the same distance.
    const int left = was.x() < -20000
                         ? Whole_Twips(fx * (was.x() - kParkedLeftTwips) + kParkedLeftTwips)
                         : Whole_Twips(fx * was.x());
    const int top = Whole_Twips(fy * was.y());
    const int width = Whole_Twips(fx * was.width());
    // A drop-down combo box's height follows its font, and a one-line text box beside it keeps
    // the same height rather than growing taller than the combo boxes.
    const bool keeps_height = qobject_cast<const QComboBox*>(&control) != nullptr ||
                              qobject_cast<const QLineEdit*>(&control) != nullptr;
    const int height = keeps_height ? was.height() : Whole_Twips(fy * was.height());

    // Where the height is kept, the present pixel height is used directly, so a trip through twips
    // cannot change it.
    const QRect wanted(To_Pixels(left), To_Pixels(top), To_Pixels(width),
                       keeps_height ? control.height() : To_Pixels(height));
    control.setGeometry(wanted);

    // A value the control refused (its minimum or maximum size) is taken as it stands.
    const QRect got = control.geometry();
    // The unrounded twips are stored beside the pixels obtained: a width of 1000 scaled by 1.1 is
    // held as 1100, whatever whole pixel it was shown at.
    Placement placement{&control, QRect(left, top, width, height), got, {}, {}};
    if (got.width() != wanted.width()) placement.twips.setWidth(To_Twips(got.width()));
    if (got.height() != wanted.height()) placement.twips.setHeight(To_Twips(got.height()));

    if (auto* table = qobject_cast<QTableView*>(&control)) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const int column = static_cast<int>(i);
            // A hidden column reports a width of 0, so it is passed over and its entry stays
            // unchanged.
            if (table->isColumnHidden(column)) continue;
            columns[i] = Whole_Twips(fx * columns[i]);
            table->setColumnWidth(column, To_Pixels(columns[i]));
            if (table->columnWidth(column) != To_Pixels(columns[i])) {
                columns[i] = To_Twips(table->columnWidth(column));
            }
        }
        placement.column_twips = std::move(columns);
        // The widths are read back after the last column is set, so that the comparison in
        // Column_Twips_Of is against what the table finally shows.
        placement.column_pixels = Column_Pixels(*table);
        table->viewport()->update();
    }
    placements_[&control] = std::move(placement);
}

}  // namespace kp::ui
