#pragma once
// What a report template says, once read: the paper, the work table it prints, how many
// records go on a page, the fonts, and the elements of one record's band. Every position and
// size is in twips (1/1440 inch), measured from the top-left corner of the content area, which
// begins at the page's top and left margins; so changing the margins shifts the whole form.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

namespace kp::report {

enum class Orientation { Portrait, Landscape };
enum class Align { Left, Center, Right };
enum class NumberFormat { Text, Amount, AmountWithZero };  // text, "#,###", "#,##0"
enum class LineStyle { Solid, Dash };

struct Margins {
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
};

struct FontSpec {
    QStringList families;  // tried in order; the first one the system has is used
    double points = 10;
    bool bold = false;
};

enum class ElementKind { Text, Field, Formula, Line, Box };

struct Element {
    ElementKind kind = ElementKind::Text;
    int x = 0, y = 0, width = 0, height = 0;  // Line: from (x, y) to (x + width, y + height)
    QString font;  // name of a font of the template; empty: the template's "body" font
    Align align = Align::Left;
    bool wrap = false;  // break a long text into lines inside the box
    QString text;       // Text: the text itself
    QString name;       // Field: column of the work table; Formula: formula name
    NumberFormat format = NumberFormat::Text;
    int line_width = 15;  // Line and Box
    LineStyle line_style = LineStyle::Solid;
    QString fill;         // Box: background colour (#rrggbb), empty for none
    QString when;         // drawn only when this field of the record is not empty
    int source_line = 0;  // line of the template file, for messages
};

struct ReportTemplate {
    QString table;           // the work table it prints
    int page_width = 11906;  // as the sheet lies in portrait, twips (A4 by default)
    int page_height = 16838;
    Orientation orientation = Orientation::Portrait;
    Margins margins;  // the template's own margins
    int records_per_page = 1;
    int record_dx = 0;  // offset from one record's band to the next on a page
    int record_dy = 0;
    std::map<QString, FontSpec> fonts;
    std::vector<Element> elements;

    // Page size as printed, orientation applied.
    int Printed_Width() const;
    int Printed_Height() const;
    // Column names the elements read (fields and "when" conditions), in the order they
    // first occur.
    QStringList Field_Names() const;
    QStringList Formula_Names() const;
};

}  // namespace kp::report
