#pragma once
// The pages of a report as laid out: what to draw where, in twips from the page's top-left
// corner, margins already applied. The preview, the printer and every exporter paint the
// same document, so what the clerk sees is what is printed and what is exported.
//
// A document holds its records' cursor, not its pages: each page is laid out when it is
// asked for, so a run of 20,000 notices is painted in the memory of one page.

#include "platform/core/expected.h"
#include "platform/report/record_cursor.h"
#include "platform/report/report_template.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kp::report {

struct PageItem {
    ElementKind kind = ElementKind::Text;  // Text for any text; Line or Box
    int x = 0, y = 0, width = 0, height = 0;
    QString text;
    const FontSpec* font = nullptr;  // points into the document's template
    Align align = Align::Left;
    bool wrap = false;
    int line_width = 15;
    LineStyle line_style = LineStyle::Solid;
    QString fill;
};

struct Page {
    std::vector<PageItem> items;
};

// What the elements of a template read from the records, found once before any page is laid
// out: the column of each field and "when" condition, and each formula's value.
struct BandColumns {
    std::optional<int> value;  // Field: its column
    std::optional<int> when;   // the condition's column
    QString formula;           // Formula: its value
};

class Document {
public:
    QString title;          // the template's file name, for the preview and the PDF
    QString creator;        // the program that made it, for the PDF's properties
    ReportTemplate layout;  // owns the fonts the items point to
    int page_width = 0;     // as printed, twips
    int page_height = 0;
    Margins margins;  // in effect: the template's or those set by the caller

    // The pages of the cursor's records, from its first; `columns` by element of layout.
    Document(QString title, ReportTemplate layout, const Margins& margins,
             std::unique_ptr<RecordCursor> records, std::vector<BandColumns> columns);
    Document(const Document&) = delete;  // items point into layout
    Document& operator=(const Document&) = delete;
    Document(Document&&) = default;
    Document& operator=(Document&&) = default;

    int Page_Count() const { return page_count_; }
    qint64 Record_Count() const { return records_->Count(); }
    // Lays out one page (0 is the first). The page after the one laid out last comes
    // straight from the cursor; any other is found by its first record's position. Fails
    // with the reader's message.
    Expected<Page> Page_At(int index) const;

    // Calls `visit` with the cursor standing on each record in turn, from the first; stops at
    // the first failure and returns it. The next Page_At finds its place again.
    Status For_Each_Record(const std::function<Status(const RecordCursor&)>& visit) const;
    // One page holding only the given record, in the first slot of the page. `record` has
    // the fields of this document's records, in the same order.
    Expected<Page> Single_Record_Page(const RecordCursor& record) const;

private:
    // Lays out up to `bands` records from the cursor's current one, moving past each.
    Expected<Page> Lay_Out_Records(RecordCursor& records, int bands) const;

    std::unique_ptr<RecordCursor> records_;
    std::vector<BandColumns> columns_;
    int page_count_ = 0;
    mutable int next_page_ = 0;  // the page the cursor stands on
};

}  // namespace kp::report
