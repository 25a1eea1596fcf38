#pragma once
// Reads a PDF back with poppler's pdftotext, an independent reader: the page text as laid
// out or in the order it was painted, and every word with its box in points from the page's
// top-left corner. Texts are the text layer as it is, nothing folded. The document's
// properties come from poppler's pdfinfo.

#include <QString>
#include <QStringList>

#include <vector>

namespace kp::test {

struct PdfWord {
    int page = 0;  // from 0
    QString text;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // points
};

struct PdfPageSize {
    double width = 0, height = 0;  // points
};

// The text of all pages (pdftotext -layout), pages separated by form feeds; empty on failure.
QString Pdf_Layout_Text(const QString& pdf);

// The text of each page in the order it was painted (pdftotext -raw); empty on failure.
QStringList Pdf_Page_Texts(const QString& pdf);

// The words of all pages (pdftotext -bbox).
std::vector<PdfWord> Pdf_Words(const QString& pdf);

// The page sizes (pdftotext -bbox).
std::vector<PdfPageSize> Pdf_Pages(const QString& pdf);

// The program the document names as its creator (pdfinfo); empty when it names none or on
// failure.
QString Pdf_Creator(const QString& pdf);

// The words on one page whose text equals `text`.
std::vector<PdfWord> Find_Words(const std::vector<PdfWord>& words, const QString& text,
                                int page = -1);

}  // namespace kp::test
