#pragma once
// Reads a PDF back with poppler's pdftotext, an independent reader: the page text as laid
// out, and every word with its box in points from the page's top-left corner.

#include <QString>
#include <QStringList>

#include <vector>

namespace kp::test {

// Texts come back in Unicode normalisation form KC, look-alike radicals folded: the PDF
// writer maps some ideographs to the radicals that share their glyph (月 as ⽉, 長 as ⻑).
// Fullwidth punctuation folds too ("：" to ":"), so compare Normalized() texts or use
// Find_Words.
QString Normalized(const QString& text);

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

// The words of all pages (pdftotext -bbox).
std::vector<PdfWord> Pdf_Words(const QString& pdf);

// The page sizes (pdftotext -bbox).
std::vector<PdfPageSize> Pdf_Pages(const QString& pdf);

// The words on one page whose text equals `text`.
std::vector<PdfWord> Find_Words(const std::vector<PdfWord>& words, const QString& text,
                                int page = -1);

}  // namespace kp::test
