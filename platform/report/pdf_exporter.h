#pragma once
// PDF through QPdfWriter at 1440 dots per inch, so one device unit is one twip; fonts are
// embedded, so the file reads the same on any machine and its text can be extracted.

#include "platform/report/exporter.h"

namespace kp::report {

class PdfExporter final : public PageExporter {
public:
    QString Format() const override { return QStringLiteral("pdf"); }
    QString Filter() const override { return QStringLiteral("PDF 檔 (*.pdf)"); }
    Status Export(const Document& doc, const QString& path,
                  const PageProgress& progress) const override;
};

}  // namespace kp::report
