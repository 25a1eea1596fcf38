#pragma once
// The pages of a report as laid out: what to draw where, in twips from the page's top-left
// corner, margins already applied. The preview, the printer and every exporter paint the
// same document, so what the clerk sees is what is printed and what is exported.

#include "platform/report/report_template.h"

#include <QString>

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

struct Document {
    QString title;            // the template's file name, for the preview and the PDF
    ReportTemplate layout;    // owns the fonts the items point to
    int page_width = 0;       // as printed, twips
    int page_height = 0;
    Margins margins;          // in effect: the template's or those set by the caller
    std::vector<Page> pages;

    Document() = default;
    Document(const Document&) = delete;  // items point into layout
    Document& operator=(const Document&) = delete;
    Document(Document&&) = default;
    Document& operator=(Document&&) = default;
};

}  // namespace kp::report
