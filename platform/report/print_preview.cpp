// The preview dialog. The printer gets the paper in its upright size with the orientation
// set, as printer drivers expect; the document is painted with the page's corner as origin.

#include "platform/report/print_preview.h"

#include "platform/report/page_painter.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

namespace kp::report {

namespace {
void Set_Paper(QPrinter& printer, const Document& doc) {
    const bool landscape = doc.page_width > doc.page_height;
    // Page sizes are stored as seen, so a sheet 16838 wide and 11906 high is turned to 595.3 by
    // 841.9 points and marked Landscape below. A square sheet counts as portrait.
    const QSizeF upright = landscape ? QSizeF(doc.page_height / 20.0, doc.page_width / 20.0)
                                     : QSizeF(doc.page_width / 20.0, doc.page_height / 20.0);
    // Full page puts the origin at the paper's corner instead of the printable area's; item
    // positions already include the margins, so any other origin would shift them twice.
    printer.setFullPage(true);
    // FuzzyMatch lets a size that differs slightly from a standard paper, as after rounding to
    // twips, be taken as that paper.
    printer.setPageLayout(QPageLayout(QPageSize(upright, QPageSize::Point, QString(),
                                                QPageSize::FuzzyMatch),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    printer.setDocName(doc.title);
}

// Runs for each paint request of the preview, so it draws the whole document from the start and
// keeps nothing between calls.
void Paint_Document(QPrinter* printer, const Document& doc) {
    QPainter painter;
    if (!painter.begin(printer)) return;
    // Converts twips to device dots: at 600 dots per inch the factor is 600 / 1440, about 0.417,
    // and 1440 twips cover 600 dots.
    const double scale = printer->resolution() / double(kTwipsPerInch);
    PagePainter pages;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) printer->newPage();
        // The scale multiplies into the current transform, so it is undone after each page;
        // otherwise the second page would be drawn at 0.417 of 0.417, about 0.174.
        painter.save();
        painter.scale(scale, scale);
        pages.Paint(painter, doc.pages[i]);
        painter.restore();
    }
    painter.end();
}
}  // namespace

QString Proposed_Export_Path(const QString& export_name, const QString& title,
                             const QString& format) {
    // The extension is appended without stripping anything: "list.2" with format "pdf" gives
    // "list.2.pdf".
    return (export_name.isEmpty() ? title : export_name) + QLatin1Char('.') + format;
}

void Show_Print_Preview(const Document& doc, WindowState state,
                        const ExporterRegistry& exporters, const QString& export_name,
                        QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    // The paper is set before the dialog takes the printer, so the preview opens with the
    // document's sheet.
    Set_Paper(printer, doc);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("預覽列印 - %1").arg(doc.title));
    // The document is captured by reference, which holds because exec below does not return until
    // the dialog is closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc](QPrinter* p) { Paint_Document(p, doc); });

    // The toolbar is looked up among the dialog's children; if there is none, the preview still
    // opens, but without the export actions.
    if (auto* toolbar = dialog.findChild<QToolBar*>()) {
        // The print button is a bare picture otherwise; the clerk looks for "列印".
        const QString print_text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        // Qt's own translation of "Print" identifies the action, so the match works whether or not
        // a Qt translation is loaded. The new text is set only after the comparison.
        for (QAction* action : toolbar->actions()) {
            if (action->text() != print_text) continue;
            action->setObjectName(QStringLiteral("print"));
            action->setText(QStringLiteral("列印"));
            action->setToolTip(QStringLiteral("列印"));
            if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        toolbar->addSeparator();
        for (const QString& format : exporters.Formats()) {
            const PageExporter* exporter = exporters.Find(format);
            QAction* action = toolbar->addAction(QStringLiteral("匯出 %1").arg(format.toUpper()));
            action->setObjectName(QStringLiteral("export_") + format);
            // The exporter is held as a plain pointer, so the registry's exporters must stay alive
            // while the dialog is open; the proposed name is copied.
            QObject::connect(action, &QAction::triggered, &dialog, [&dialog, &doc, exporter,
                                                                      export_name] {
                const QString path = QFileDialog::getSaveFileName(
                    &dialog, QStringLiteral("匯出"),
                    Proposed_Export_Path(export_name, doc.title, exporter->Format()),
                    exporter->Filter());
                // An empty path means the file dialog was cancelled, which is no error and shows
                // no message.
                if (path.isEmpty()) return;
                if (auto s = exporter->Export(doc, path); !s) {
                    QMessageBox::warning(&dialog, QStringLiteral("匯出"), s.error().message);
                }
            });
        }
    }
    switch (state) {
        case WindowState::Maximized:
            dialog.setWindowState(Qt::WindowMaximized);
            break;
        case WindowState::Minimized:
            dialog.setWindowState(Qt::WindowMinimized);
            break;
        case WindowState::Normal:
            break;
    }
    dialog.exec();
}

}  // namespace kp::report
