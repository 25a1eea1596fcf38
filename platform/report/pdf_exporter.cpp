// The PDF exporter.

#include "platform/report/pdf_exporter.h"

#include "platform/report/page_painter.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace kp::report {

namespace {
// Twips are twentieths of a point.
QPageLayout Layout_Of(const Document& doc) {
    // A twip is 1/20 point, so a sheet 12240 by 15840 twips becomes 612 by 792 points.
    const QSizeF points(doc.page_width / 20.0, doc.page_height / 20.0);
    // The orientation stays Portrait even for a wide sheet, because the size already has its width
    // first and Landscape would swap the sides. ExactMatch keeps the template's own size instead
    // of snapping to a standard paper close to it.
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}
}  // namespace

Status Write_Pdf(const Document& doc, const QString& path, int page_count,
                 const std::function<Expected<Page>(int)>& page_at, const PageProgress& progress,
                 PagePainter* painter_of_run) {
    // Written beside the target and moved over it at the end, so a failed export never
    // leaves a half-written file under the name the clerk asked for.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("無法寫入 PDF 檔 %1：%2").arg(path, file.errorString())};
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(kTwipsPerInch);
        writer.setTitle(doc.title);
        writer.setCreator(doc.creator);
        writer.setPageLayout(Layout_Of(doc));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return Error{ErrorCode::FileFailed, QStringLiteral("無法產生 PDF 檔 %1").arg(path)};
        }
        PagePainter own;
        // A caller's painter brings the fonts and fitted sizes of earlier files; without one, they
        // are found once for this file and dropped at its end.
        PagePainter& pages = painter_of_run ? *painter_of_run : own;
        for (int i = 0; i < page_count; ++i) {
            const auto page = page_at(i);
            if (!page) {
                painter.end();
                file.cancelWriting();
                return Error{
                    ErrorCode::FileFailed,
                    QStringLiteral("無法產生 PDF 檔 %1：%2").arg(path, page.error().message)};
            }
            // Beginning the painter has already opened the first page, so a break before page 0
            // would leave a blank sheet in front.
            if (i > 0) writer.newPage();
            pages.Paint(painter, *page);
            if (progress) progress(i + 1, page_count);
        }
        // Ending the painter completes the PDF data, so it has to come before the commit; the
        // block then destroys the writer while the file it writes to still exists.
        painter.end();
    }
    // A write error during painting, such as a full disk, also surfaces here: QSaveFile remembers
    // it and commit then refuses to replace the target.
    if (!file.commit()) {
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("無法寫入 PDF 檔 %1：%2").arg(path, file.errorString())};
    }
    return {};
}

Status PdfExporter::Export(const Document& doc, const QString& path,
                           const PageProgress& progress) const {
    return Write_Pdf(
        doc, path, doc.Page_Count(), [&doc](int i) { return doc.Page_At(i); }, progress);
}

}  // namespace kp::report
