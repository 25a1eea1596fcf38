// The preview window. The printer gets the paper in its upright size with the orientation
// set, as printer drivers expect; the document is painted with the page's corner as origin.

#include "platform/preview/print_preview.h"

#include "platform/preview/page_view.h"
#include "platform/report/page_painter.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kp::report {

namespace {
// Twips are twentieths of a point. A page of 16840 by 11900 twips is given as 595 by 842 points,
// turned to landscape; the fuzzy match lets a size slightly off a standard one be taken for it.
void Set_Paper(QPrinter& printer, const Document& doc) {
    const bool landscape = doc.page_width > doc.page_height;
    const QSizeF upright = landscape ? QSizeF(doc.page_height / 20.0, doc.page_width / 20.0)
                                     : QSizeF(doc.page_width / 20.0, doc.page_height / 20.0);
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                    landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    printer.setDocName(doc.title);
}

// The arrow while the preview is open, whatever the program put over it for the run.
class ArrowCursor {
public:
    // Override cursors form a stack, so each push needs exactly one pop. Copying is forbidden
    // because a copy would pop a second time.
    ArrowCursor() { QGuiApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursor() { QGuiApplication::restoreOverrideCursor(); }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};

// A modal bar over the preview while pages are printed or exported, with the hourglass;
// told about a hundred times in a run.
class PageProgressDialog {
public:
    // step_ spaces the updates: 20000 pages give one every 200, and fewer than 200 pages give one
    // for each. The hourglass is pushed over the preview's arrow, which comes back when this
    // object is destroyed.
    PageProgressDialog(QWidget* parent, const QString& label, int pages, bool can_cancel)
        : dialog_(label, can_cancel ? QStringLiteral("取消") : QString(), 0, pages, parent),
          step_(std::max(1, pages / 100)) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        dialog_.setWindowTitle(label);
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(500);
        // The bar stays up at its maximum, because work remains after the last page is told, such
        // as ending the painter in Print_Document.
        dialog_.setAutoClose(false);
        if (!can_cancel) dialog_.setCancelButton(nullptr);
    }
    ~PageProgressDialog() { QGuiApplication::restoreOverrideCursor(); }
    PageProgressDialog(const PageProgressDialog&) = delete;
    PageProgressDialog& operator=(const PageProgressDialog&) = delete;

    // False once the clerk has cancelled.
    bool Tell(int done, int total) {
        // setValue on a modal dialog also handles waiting events, which lets a click on the cancel
        // button in but costs time, hence the step. The last page is told even when it is no
        // multiple of step_.
        if (done % step_ == 0 || done == total) {
            dialog_.setLabelText(QStringLiteral("%1 / %2 頁").arg(done).arg(total));
            dialog_.setValue(done);
        }
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
    int step_;
};

// A theme without the icon gives an empty one; the buttons still show their text.
QIcon Icon(const char* theme_name) { return QIcon::fromTheme(QLatin1String(theme_name)); }
}  // namespace

// Pages are laid out one at a time, and those outside the printer's ranges are skipped before
// layout. The painter works in twips: at 1200 dpi one twip is 1200 / 1440 of a device dot. The
// progress told is the page's place in the document, not the number of pages printed.
bool Print_Document(QPrinter& printer, const Document& doc, const PageProgress& progress) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double scale = printer.resolution() / double(kTwipsPerInch);
    const QPageRanges ranges = printer.pageRanges();
    PagePainter pages;
    bool first = true;
    for (int i = 0; i < doc.Page_Count(); ++i) {
        // Page ranges count from 1, the document from 0. No ranges means every page.
        if (!ranges.isEmpty() && !ranges.contains(i + 1)) continue;
        const auto page = doc.Page_At(i);
        // A page that fails gives up the whole job, and the state read after the loop turns this
        // into false.
        if (!page) {
            printer.abort();
            break;
        }
        // begin() has already opened the first sheet. The flag is used instead of i > 0 because a
        // range may leave out page 0, which would then put a blank sheet in front.
        if (!first) printer.newPage();
        first = false;
        // Saved and restored around each page, or the scale would multiply from one page to the
        // next.
        painter.save();
        painter.scale(scale, scale);
        pages.Paint(painter, *page);
        painter.restore();
        if (progress) progress(i + 1, doc.Page_Count());
        // The progress callback may have aborted the printer, as the print button's does on
        // cancel, so this is looked at before another page is laid out.
        if (printer.printerState() == QPrinter::Aborted) break;
    }
    // Read before painter.end(), which finishes the job and may reset the state.
    const bool aborted = printer.printerState() == QPrinter::Aborted;
    painter.end();
    return !aborted;
}

// "out/list" with "pdf" gives "out/list.pdf"; an empty export_name with the title "Notice" gives
// "Notice.pdf".
QString Proposed_Export_Path(const QString& export_name, const QString& title,
                             const QString& format) {
    return (export_name.isEmpty() ? title : export_name) + QLatin1Char('.') + format;
}

// Everything lives on this stack frame: the slots hold references to the dialog and the document,
// which is sound because exec() does not return before the window closes. The view and the toolbar
// belong to the dialog. What the request refers to must last as long as the call.
void Show_Print_Preview(const PreviewRequest& request) {
    const Document& doc = request.doc;
    const QString& export_name = request.export_name;
    const RecordFilesPlan* record_files = request.record_files;
    // Made before the dialog, and so destroyed after it: the program's own cursor returns once the
    // window is gone.
    ArrowCursor arrow;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("print_preview"));
    dialog.setWindowTitle(QStringLiteral("預覽列印 - %1").arg(doc.title));
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMinMaxButtonsHint);
    dialog.resize(900, 700);

    auto* view = new PageView(doc, &dialog);
    auto* toolbar = new QToolBar(&dialog);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(view);

    // Adds one button whose slot is tied to the dialog's lifetime. An empty key means no shortcut
    // and a tooltip without one. The name becomes the action's object name, by which it can be
    // looked up.
    auto add = [&](const char* name, const char* icon, const QString& text, const QKeySequence& key,
                   auto slot) {
        QAction* action = toolbar->addAction(Icon(icon), text);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(key.isEmpty() ? text
                                         : QStringLiteral("%1 (%2)").arg(
                                               text, key.toString(QKeySequence::NativeText)));
        if (!key.isEmpty()) action->setShortcut(key);
        QObject::connect(action, &QAction::triggered, &dialog, slot);
        return action;
    };
    add("fit_width", "zoom-fit-width", QStringLiteral("適合寬度"), {},
        [view] { view->Set_Fit(PageView::Fit::Width); });
    add("fit_page", "zoom-fit-best", QStringLiteral("整頁"), {},
        [view] { view->Set_Fit(PageView::Fit::Page); });
    // Zooming out and then in by the same factor returns to the same size, unless Set_Zoom met a
    // limit in between.
    add("zoom_out", "zoom-out", QStringLiteral("縮小"), QKeySequence::ZoomOut,
        [view] { view->Set_Zoom(view->Zoom() / 1.25); });
    add("zoom_in", "zoom-in", QStringLiteral("放大"), QKeySequence::ZoomIn,
        [view] { view->Set_Zoom(view->Zoom() * 1.25); });
    toolbar->addSeparator();
    add("first_page", "go-first", QStringLiteral("第一頁"), QKeySequence(Qt::CTRL | Qt::Key_Home),
        [view] { view->Go_To_Page(0); });
    // On the first page this asks for -1, which Go_To_Page clamps, so the button needs no
    // disabling. The next button relies on the same at the end.
    add("previous_page", "go-previous", QStringLiteral("上一頁"), {},
        [view] { view->Go_To_Page(view->Current_Page() - 1); });
    auto* page_box = new QSpinBox(toolbar);
    page_box->setObjectName(QStringLiteral("page_number"));
    // An empty document still gets the range 1 to 1, as the box needs a valid one.
    page_box->setRange(1, std::max(1, doc.Page_Count()));
    page_box->setToolTip(QStringLiteral("頁次"));
    // Without this, typing 120 would go to pages 1 and 12 on the way, laying each out.
    page_box->setKeyboardTracking(false);
    toolbar->addWidget(page_box);
    auto* page_count = new QLabel(QStringLiteral(" / %1 頁 ").arg(doc.Page_Count()), toolbar);
    page_count->setObjectName(QStringLiteral("page_count"));
    toolbar->addWidget(page_count);
    add("next_page", "go-next", QStringLiteral("下一頁"), {},
        [view] { view->Go_To_Page(view->Current_Page() + 1); });
    add("last_page", "go-last", QStringLiteral("最後一頁"), QKeySequence(Qt::CTRL | Qt::Key_End),
        [view, &doc] { view->Go_To_Page(doc.Page_Count() - 1); });
    QObject::connect(page_box, &QSpinBox::valueChanged, view,
                     [view](int number) { view->Go_To_Page(number - 1); });
    // View and page box follow each other: the box sends the view to a page, and the view reports
    // its page back here.
    view->On_Change([view, page_box] {
        // Without the blocker, setValue would call Go_To_Page and pull the view to the top of a
        // page while the clerk is scrolling.
        const QSignalBlocker quiet(page_box);
        page_box->setValue(view->Current_Page() + 1);
    });
    toolbar->addSeparator();

    // The paper is set before the dialog opens, so the clerk starts from the document's size. The
    // dialog writes the chosen range into the printer, where Print_Document reads it.
    add("print", "document-print", QStringLiteral("列印"), QKeySequence::Print, [&dialog, &doc] {
        QPrinter printer(QPrinter::HighResolution);
        Set_Paper(printer, doc);
        QPrintDialog ask(&printer, &dialog);
        ask.setWindowTitle(QStringLiteral("列印"));
        ask.setMinMax(1, doc.Page_Count());
        ask.setOption(QAbstractPrintDialog::PrintPageRange);
        if (ask.exec() != QDialog::Accepted) return;
        PageProgressDialog progress(&dialog, QStringLiteral("列印中"), doc.Page_Count(), true);
        Print_Document(printer, doc, [&](int done, int total) {
            // The abort only marks the printer; Print_Document sees it after this callback and
            // leaves its loop.
            if (!progress.Tell(done, total)) printer.abort();
        });
    });
    // One button per format; for "pdf" the action is named export_pdf. The exporter is captured as
    // a plain pointer, so the registry must keep it for as long as the window is open.
    for (const QString& format : request.exporters.Formats()) {
        const PageExporter* exporter = request.exporters.Find(format);
        QAction* action = toolbar->addAction(Icon("document-save-as"),
                                             QStringLiteral("匯出 %1").arg(format.toUpper()));
        action->setObjectName(QStringLiteral("export_") + format);
        action->setToolTip(action->text());
        QObject::connect(
            action, &QAction::triggered, &dialog, [&dialog, &doc, exporter, export_name] {
                const QString path = QFileDialog::getSaveFileName(
                    &dialog, QStringLiteral("匯出"),
                    Proposed_Export_Path(export_name, doc.title, exporter->Format()),
                    exporter->Filter());
                // An empty path means the clerk cancelled the file dialog.
                if (path.isEmpty()) return;
                PageProgressDialog progress(&dialog, QStringLiteral("匯出中"), doc.Page_Count(),
                                            false);
                // Tell's answer is dropped, as an export offers no cancel button.
                const auto told = [&progress](int done, int total) { progress.Tell(done, total); };
                if (auto s = exporter->Export(doc, path, told); !s) {
                    QMessageBox::warning(&dialog, QStringLiteral("匯出"), s.error().message);
                }
            });
    }
    // Null when the document has no files per record to offer, and then the button is left out.
    if (record_files) {
        add("export_students", "folder-documents", QStringLiteral("匯出個別 PDF"), {},
            [&dialog, &doc, record_files, export_name] {
                // Only the folder part of the proposed path is used: "/data/out/list" proposes
                // "/data/out", and a bare name the current folder.
                const QString folder = QFileDialog::getExistingDirectory(
                    &dialog, QStringLiteral("匯出個別 PDF"),
                    QFileInfo(Proposed_Export_Path(export_name, doc.title, QString()))
                        .absolutePath());
                if (folder.isEmpty()) return;
                PageProgressDialog progress(&dialog, QStringLiteral("匯出中"),
                                            int(doc.Record_Count()), false);
                const auto told = [&progress](int done, int total) { progress.Tell(done, total); };
                const auto files = Export_Record_Files(doc, *record_files, folder, told);
                if (!files) {
                    QMessageBox::warning(&dialog, QStringLiteral("匯出個別 PDF"),
                                         files.error().message);
                    return;
                }
                // The list's name and the folder go in with one arg call, so a "%1" inside the
                // first is not taken for a place to fill.
                QMessageBox::information(&dialog, QStringLiteral("匯出個別 PDF"),
                                         QStringLiteral("已匯出 %1 個 PDF 檔及 %2 到 %3")
                                             .arg(*files)
                                             .arg(QString::fromLatin1(kRecordListName), folder));
            });
    }
    toolbar->addSeparator();
    add("close", "window-close", QStringLiteral("關閉"), {}, [&dialog] { dialog.reject(); });

    switch (request.state) {
        case WindowState::Maximized:
            dialog.setWindowState(Qt::WindowMaximized);
            break;
        case WindowState::Minimized:
            dialog.setWindowState(Qt::WindowMinimized);
            break;
        case WindowState::Normal:
            break;
    }
    // Gives the keyboard to the pages, so that the arrow and page keys scroll at once instead of
    // acting on the page box.
    view->setFocus();
    dialog.exec();
}

}  // namespace kp::report
