#pragma once
// The report engine as the print run drives it, one setting at a time: reset, the template's
// file name, string formulas by slot 0 to 3, margins in twips, the preview window state, and
// run. Run reads the work table the template names from the work database, lays out the
// pages and shows them in the preview its host gave it, or writes them to a file when an
// export destination is set.

#include "platform/core/expected.h"
#include "platform/report/document.h"
#include "platform/report/exporter.h"
#include "platform/report/page_fit.h"
#include "platform/report/preview_request.h"
#include "platform/report/record_files.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace kp::report {

class ReportEngine {
public:
    static constexpr int kFormulaSlots = 4;

    // Reads work tables from the SQLite file at database_path; registers the standard
    // exporters. `creator`, the program's name, goes into the documents it makes.
    explicit ReportEngine(QString database_path, QString creator = {});

    // Clears every earlier setting: file name, formulas, margins, window state, export name,
    // the plan of the record files.
    // Where the pages go (preview or export) belongs to the engine's host and stays.
    void Reset();
    void Set_Report_File_Name(const QString& path);
    // Slot 0 to 3; the text is name='value' (see formula.h), or empty for an unused slot.
    // A slot outside 0 to 3 is refused.
    Status Set_Formula(int slot, const QString& text);
    void Set_Top_Margin(std::int16_t twips) { margins_[0] = twips; }
    void Set_Left_Margin(std::int16_t twips) { margins_[1] = twips; }
    void Set_Right_Margin(std::int16_t twips) { margins_[2] = twips; }
    void Set_Bottom_Margin(std::int16_t twips) { margins_[3] = twips; }
    void Set_Window_State(WindowState state) { window_state_ = state; }
    // The path, without extension, that the preview proposes when the clerk exports; empty
    // for the document's title.
    void Set_Export_Name(const QString& base_path) { export_name_ = base_path; }
    // Instead of the preview, Run writes the pages to this file in the exporter's format,
    // from now on. Fails when no exporter of the format is registered.
    Status Set_Export(const QString& format, const QString& path);
    // How the document splits into one PDF per student, for the preview's "匯出個別 PDF" and
    // for Set_Record_Folder; none: the form does not split.
    void Set_Record_Files(std::optional<RecordFilesPlan> plan) { record_files_ = std::move(plan); }
    // Instead of the preview, Run writes one PDF per student and their list into this folder,
    // from now on (see record_files.h); Run fails when no plan is set.
    void Set_Record_Folder(const QString& folder) { record_folder_ = folder; }
    // The PDFs the last run wrote into the record folder.
    int Record_Files_Written() const { return record_files_written_; }
    // Told while an export writes its pages; stays, as the destination does.
    void Set_Progress(PageProgress progress) { progress_ = std::move(progress); }
    // Where Run shows the pages when there is no export destination (the programs pass
    // Show_Print_Preview); stays, as the destination does.
    void Set_Preview(ShowPreview show) { show_preview_ = std::move(show); }

    const QString& Report_File_Name() const { return file_name_; }
    const QString& Formula(int slot) const { return formulas_.at(size_t(slot)); }
    const ExporterRegistry& Exporters() const { return exporters_; }
    ExporterRegistry& Exporters() { return exporters_; }

    // The document the current settings produce: template, records and formulas checked.
    // Margins not set keep the template's own. Fails with the engine's message.
    Expected<Document> Render() const;

    // How far the pages of the current settings pass the edges of the sheet, from the
    // template's layout alone. Fails as Render does when the template cannot be read.
    Expected<PageOverflow> Page_Overflow() const;

    // Renders, then shows the preview (returning when it is closed) or exports the file.
    // Fails with the engine's message, and when there is neither a preview nor a
    // destination; nothing is shown or written then.
    Status Run();

private:
    // The template's own margins, with those that were set in their place.
    Margins Margins_In_Effect(const Margins& own) const;

    QString database_path_;
    QString creator_;
    ExporterRegistry exporters_;
    QString file_name_;
    std::array<QString, kFormulaSlots> formulas_;
    std::array<std::optional<std::int16_t>, 4> margins_;  // top, left, right, bottom
    WindowState window_state_ = WindowState::Normal;
    QString export_name_;
    const PageExporter* export_to_ = nullptr;
    QString export_path_;
    PageProgress progress_;
    ShowPreview show_preview_;
    std::optional<RecordFilesPlan> record_files_;
    QString record_folder_;
    int record_files_written_ = 0;
};

}  // namespace kp::report
