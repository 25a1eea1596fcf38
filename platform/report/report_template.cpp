// Derived facts of a template.

#include "platform/report/report_template.h"

namespace kp::report {

// The sheet is stored as it lies in portrait, so landscape swaps the sides: A4 is 11906 wide in
// portrait and 16838 in landscape.
int ReportTemplate::Printed_Width() const {
    return orientation == Orientation::Portrait ? page_width : page_height;
}

int ReportTemplate::Printed_Height() const {
    return orientation == Orientation::Portrait ? page_height : page_width;
}

namespace {
// Names differing only in case count as one, and the first spelling is kept.
QStringList Names_Of(const std::vector<Element>& elements, ElementKind kind) {
    QStringList names;
    for (const Element& e : elements) {
        if (e.kind == kind && !names.contains(e.name, Qt::CaseInsensitive)) names << e.name;
    }
    return names;
}
}  // namespace

QStringList ReportTemplate::Field_Names() const {
    QStringList names;
    for (const Element& e : elements) {
        // A "when" condition is taken from elements of every kind, since a line or text may depend
        // on a field it does not print.
        for (const QString& name : {e.kind == ElementKind::Field ? e.name : QString(), e.when}) {
            if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
        }
    }
    return names;
}

QStringList ReportTemplate::Formula_Names() const {
    return Names_Of(elements, ElementKind::Formula);
}

}  // namespace kp::report
