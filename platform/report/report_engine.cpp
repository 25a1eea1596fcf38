// The engine's settings and its run.

#include "platform/report/report_engine.h"

#include "platform/report/formula.h"
#include "platform/report/layout.h"
#include "platform/report/sqlite_table_cursor.h"
#include "platform/report/template_parser.h"

#include <QFileInfo>

#include <algorithm>

namespace kp::report {

// The exporters are registered here so that Set_Export can find a format as soon as the engine
// exists.
ReportEngine::ReportEngine(QString database_path, QString creator)
    : database_path_(std::move(database_path)), creator_(std::move(creator)) {
    Register_Standard_Exporters(exporters_);
}

// record_folder_ stays while its plan is cleared, so after a reset Run fails in folder mode until
// Set_Record_Files is called again.
void ReportEngine::Reset() {
    file_name_.clear();
    formulas_ = {};
    margins_ = {};
    window_state_ = WindowState::Normal;
    export_name_.clear();
    record_files_.reset();
}

void ReportEngine::Set_Report_File_Name(const QString& path) { file_name_ = path; }

// Only stores the text. It is parsed in Render, so a malformed formula is reported there and not
// here.
Status ReportEngine::Set_Formula(int slot, const QString& text) {
    if (slot < 0 || slot >= kFormulaSlots) {
        return Error{ErrorCode::BadInput,
                     QStringLiteral("公式位置 %1 不存在（只有 0 到 3）").arg(slot)};
    }
    formulas_[size_t(slot)] = text;
    return {};
}

// An unknown format returns before anything is assigned, so an earlier destination stays in force.
// The exporter is borrowed from exporters_, not owned.
Status ReportEngine::Set_Export(const QString& format, const QString& path) {
    const PageExporter* exporter = exporters_.Find(format);
    if (!exporter)
        return Error{ErrorCode::BadInput, QStringLiteral("不支援的匯出格式：%1").arg(format)};
    export_to_ = exporter;
    export_path_ = path;
    return {};
}

// The template is read first because it names the work table to open. Each step returns its own
// error, and no document is made unless all succeed.
Expected<Document> ReportEngine::Render() const {
    if (file_name_.isEmpty()) return Error{ErrorCode::BadInput, QStringLiteral("沒有指定報表範本")};
    auto layout = Load_Template(file_name_);
    if (!layout) return layout.error();

    // Qualified because inside the class the plain name means the member function Formula().
    std::vector<report::Formula> formulas;
    for (const QString& text : formulas_) {
        if (text.isEmpty()) continue;
        auto formula = Parse_Formula(text);
        if (!formula) return formula.error();
        formulas.push_back(*formula);
    }
    // Taken before the layout is moved into Lay_Out below.
    const Margins margins = Margins_In_Effect(layout->margins);

    auto records = SqliteTableCursor::Open(database_path_, layout->table);
    if (!records) return records.error();
    const QString title = QFileInfo(file_name_).completeBaseName();
    auto doc = Lay_Out(std::move(*layout), title, std::move(*records), formulas, margins);
    if (doc) doc->creator = creator_;
    return doc;
}

// The overrides are optionals so that a margin set to 0 counts as set: with a template top of 720,
// setting 0 gives 0, and setting nothing keeps 720.
Margins ReportEngine::Margins_In_Effect(const Margins& own) const {
    Margins margins = own;
    if (margins_[0]) margins.top = *margins_[0];
    if (margins_[1]) margins.left = *margins_[1];
    if (margins_[2]) margins.right = *margins_[2];
    if (margins_[3]) margins.bottom = *margins_[3];
    return margins;
}

Expected<PageOverflow> ReportEngine::Page_Overflow() const {
    if (file_name_.isEmpty()) return Error{ErrorCode::BadInput, QStringLiteral("沒有指定報表範本")};
    const auto layout = Load_Template(file_name_);
    if (!layout) return layout.error();
    // The qualifier calls the free function; unqualified, the name would find this member.
    return report::Page_Overflow(*layout, Margins_In_Effect(layout->margins));
}

// The record folder takes precedence over an export file, and that over the preview. The count is
// cleared first, so a run that fails or goes elsewhere reports 0 files.
Status ReportEngine::Run() {
    record_files_written_ = 0;
    auto doc = Render();
    if (!doc) return doc.error();
    if (!record_folder_.isEmpty()) {
        if (!record_files_) {
            return Error{ErrorCode::BadInput,
                         QStringLiteral("報表 %1 不能分成每位學生一個檔").arg(doc->title)};
        }
        PageProgress told;
        if (progress_) {
            // With 1234 records the step is 12, so progress is told at 12, 24 and so on, and at
            // 1234 by the second test. Below 100 records the division gives 0; the minimum of 1
            // keeps the modulo from dividing by zero.
            told = [this, step = std::max<qint64>(1, doc->Record_Count() / 100)](int done,
                                                                                 int total) {
                if (done % step == 0 || done == total) progress_(done, total);
            };
        }
        auto files = Export_Record_Files(*doc, *record_files_, record_folder_, told);
        if (!files) return files.error();
        record_files_written_ = *files;
        return {};
    }
    if (export_to_) {
        // Told about a hundred times in a run, so a status bar costs nothing beside the pages.
        PageProgress told;
        if (progress_) {
            told = [this, step = std::max(1, doc->Page_Count() / 100)](int done, int total) {
                if (done % step == 0 || done == total) progress_(done, total);
            };
        }
        return export_to_->Export(*doc, export_path_, told);
    }
    if (!show_preview_) {
        return Error{ErrorCode::BadInput,
                     QStringLiteral("報表 %1 沒有預覽視窗可顯示，也沒有匯出檔").arg(doc->title)};
    }
    // The plan goes as a pointer to the engine's own member, or null when the form does not split.
    show_preview_(
        {*doc, window_state_, exporters_, export_name_, record_files_ ? &*record_files_ : nullptr});
    return {};
}

}  // namespace kp::report
