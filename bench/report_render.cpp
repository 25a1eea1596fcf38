// Renders every printed form from sample notices, for the benchmark and for looking at the
// forms: writes a work database with `count` sample notices in each work table, then the
// eight templates to PDF through the report engine, timing each. With --html it also writes,
// per form, one HTML page holding the same pages, for a browser to print for comparison.
// With --preview it opens the preview's page view instead of exporting: the time until the
// first page is shown, then a jump to the last page. With --reuse it prints from the work
// database an earlier run left in --out, so that its peak memory is the engine's alone.
//
//   kp_report_render --report-dir DIR --out DIR [--count N] [--form KP63370_1] [--html]
//                    [--preview] [--reuse]
//
// Prints one line per form: name, notices, pages, seconds (render and export, or until the
// first page is shown), pages/s.

#include "platform/preview/page_view.h"
#include "platform/report/formula.h"
#include "platform/report/report_engine.h"
#include "work_table_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

struct Form {
    const char* file;
    bool special;
    std::vector<QString> formulas;
};

QString Html_Escape(QString s) {
    return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

// The same pages as HTML: one absolutely positioned box per item, 1 twip = 1/1440 inch.
void Write_Html(const kp::report::Document& doc, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    QTextStream out(&file);
    auto in = [](int twips) { return QString::number(twips / 1440.0, 'f', 4) + "in"; };
    out << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
        << "@page{size:" << in(doc.page_width) << " " << in(doc.page_height) << ";margin:0}"
        << "body{margin:0}.p{position:relative;width:" << in(doc.page_width)
        << ";height:" << in(doc.page_height) << ";page-break-after:always;overflow:hidden}"
        << ".t{position:absolute;white-space:nowrap;display:flex;align-items:center}"
        << ".b{position:absolute;box-sizing:border-box}</style></head><body>\n";
    for (int index = 0; index < doc.Page_Count(); ++index) {
        const auto page = doc.Page_At(index);
        if (!page) return;
        out << "<div class=\"p\">";
        for (const auto& item : page->items) {
            using kp::report::ElementKind;
            if (item.kind == ElementKind::Text) {
                const char* justify = item.align == kp::report::Align::Left    ? "flex-start"
                                      : item.align == kp::report::Align::Right ? "flex-end"
                                                                               : "center";
                out << "<div class=\"t\" style=\"left:" << in(item.x) << ";top:" << in(item.y)
                    << ";width:" << in(item.width) << ";height:" << in(item.height)
                    << ";justify-content:" << justify
                    << ";font:" << (item.font->bold ? "bold " : "") << item.font->points << "pt '"
                    << item.font->families.join("','") << "'\">" << Html_Escape(item.text)
                    << "</div>";
            } else if (item.kind == ElementKind::Box) {
                out << "<div class=\"b\" style=\"left:" << in(item.x) << ";top:" << in(item.y)
                    << ";width:" << in(item.width) << ";height:" << in(item.height)
                    << ";border:" << in(item.line_width) << " solid #000"
                    << (item.fill.isEmpty() ? QString() : ";background:" + item.fill)
                    << "\"></div>";
            } else {
                const int x = std::min(item.x, item.x + item.width);
                const int y = std::min(item.y, item.y + item.height);
                out << "<div class=\"b\" style=\"left:" << in(x) << ";top:" << in(y)
                    << ";width:" << in(std::max(std::abs(item.width), item.line_width))
                    << ";height:" << in(std::max(std::abs(item.height), item.line_width))
                    << ";background:#000\"></div>";
            }
        }
        out << "</div>\n";
    }
    out << "</body></html>\n";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString report_dir, out_dir;
    int count = 8;
    bool html = false;
    bool preview = false;
    bool reuse = false;
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--report-dir" && i + 1 < args.size())
            report_dir = args[++i];
        else if (args[i] == "--out" && i + 1 < args.size())
            out_dir = args[++i];
        else if (args[i] == "--count" && i + 1 < args.size())
            count = args[++i].toInt();
        else if (args[i] == "--form" && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == "--html")
            html = true;
        else if (args[i] == "--preview")
            preview = true;
        else if (args[i] == "--reuse")
            reuse = true;
        else {
            std::fprintf(stderr,
                         "usage: kp_report_render --report-dir DIR --out DIR "
                         "[--count N] [--form NAME] [--html] [--preview] [--reuse]\n");
            return 2;
        }
    }
    if (report_dir.isEmpty() || out_dir.isEmpty() || count < 1) return 2;
    QDir().mkpath(out_dir);
    const QString db = QDir(out_dir).filePath("notices.db");
    // The special edition prints from the same table as the envelopes, from its own records.
    const QString special_db = QDir(out_dir).filePath("special.db");
    if (!reuse) {
        QFile::remove(db);
        QFile::remove(special_db);
        for (const char* table : {"WK_KP63370_2", "WK_KP63370_3", "WK_KP63370_4"}) {
            kp::test::Write_Work_Table(db, table, kp::test::Sample_Records(table, count));
        }
        kp::test::Write_Work_Table(special_db, "WK_KP63370_2",
                                   kp::test::Sample_Records("WK_KP63370_2", count, true));
    }
    using kp::report::Formula_Text;
    const std::vector<Form> forms = {
        {"KP63370_1.Rpt", false, {}},
        {"KP63370_2.Rpt", false, {}},
        {"KP63370_3.Rpt", false, {Formula_Text("Title", "快樂幼兒園 繳費通知單")}},
        {"KP63370_4.Rpt", false, {}},
        {"KP63370_5.Rpt", false, {}},
        {"KP63370_52.Rpt", false, {}},
        {"KP63370_6.Rpt",
         true,
         {Formula_Text("EMP_NAME", "陳美玲"), Formula_Text("YYY", "113"), Formula_Text("MM", "03"),
          Formula_Text("DD", "15")}},
        {"KP63370_7.Rpt",
         true,
         {Formula_Text("EMP_NAME", "陳美玲"), Formula_Text("YYY", "113/03/15"),
          Formula_Text("TITLE", "113學年度第二學期")}},
    };
    int failures = 0;
    kp::report::ReportEngine ordinary(db);
    kp::report::ReportEngine special(special_db);
    std::printf("%-12s %8s %8s %8s %10s\n", "form", "notices", "pages", "seconds", "pages/s");
    for (const Form& form : forms) {
        const QString name = QString::fromLatin1(form.file).section('.', 0, 0);
        if (!only.isEmpty() && name != only) continue;
        kp::report::ReportEngine& engine = form.special ? special : ordinary;
        engine.Reset();
        engine.Set_Report_File_Name(QDir(report_dir).filePath(form.file));
        for (size_t slot = 0; slot < form.formulas.size(); ++slot) {
            (void)engine.Set_Formula(int(slot), form.formulas[slot]);
        }
        const QString pdf = QDir(out_dir).filePath(name + ".pdf");
        (void)engine.Set_Export("pdf", pdf);
        QElapsedTimer timer;
        timer.start();
        if (preview) {
            // What the clerk waits for after 確定: the document, then the first page drawn.
            auto doc = engine.Render();
            if (!doc) {
                std::fprintf(stderr, "%s: %s\n", form.file, qPrintable(doc.error().message));
                ++failures;
                continue;
            }
            kp::report::PageView view(*doc);
            view.resize(900, 1200);
            view.show();
            view.viewport()->grab();
            const double first = timer.nsecsElapsed() / 1e9;
            view.Go_To_Page(doc->Page_Count() - 1);
            view.viewport()->grab();
            std::printf("%-12s %8d %8d %8.3f %10s  first page shown, then the last\n",
                        qPrintable(name), count, doc->Page_Count(), first, "-");
            std::fflush(stdout);
            continue;
        }
        const kp::Status status = engine.Run();
        const double seconds = timer.nsecsElapsed() / 1e9;
        int pages = 0;
        if (auto doc = engine.Render()) pages = doc->Page_Count();
        if (!status) {
            std::fprintf(stderr, "%s: %s\n", form.file, qPrintable(status.error().message));
            ++failures;
            continue;
        }
        std::printf("%-12s %8d %8d %8.2f %10.1f  %s\n", qPrintable(name), count, pages, seconds,
                    pages / seconds, qPrintable(pdf));
        std::fflush(stdout);
        if (html) {
            if (auto doc = engine.Render()) {
                Write_Html(*doc, QDir(out_dir).filePath(name + ".html"));
            }
        }
    }
    return failures ? 1 : 0;
}
