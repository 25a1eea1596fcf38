#pragma once
// PDF through QPdfWriter at 1440 dots per inch, so one device unit is one twip; fonts are
// embedded, so the file reads the same on any machine and its text can be extracted.

#include "platform/report/exporter.h"

#include <functional>

namespace kp::report {

class PagePainter;

// Writes `page_count` pages, each from `page_at`, to a PDF of the document's sheet and title,
// all or nothing (a failure leaves no file under that name); fails with a message naming it.
// A run of many files passes one painter, so its fonts and text sizes are found once.
Status Write_Pdf(const Document& doc, const QString& path, int page_count,
                 const std::function<Expected<Page>(int)>& page_at, const PageProgress& progress,
                 PagePainter* painter = nullptr);

class PdfExporter final : public PageExporter {
public:
    QString Format() const override { return QStringLiteral("pdf"); }
    QString Filter() const override { return QStringLiteral("PDF 檔 (*.pdf)"); }
    Status Export(const Document& doc, const QString& path,
                  const PageProgress& progress) const override;
};

}  // namespace kp::report
