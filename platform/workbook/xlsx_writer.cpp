/*
 * Checks the sheet against the format's limits, writes it to a hidden file in the target's folder,
 * then renames that file over the target. The workbook object lives only inside Write_Sheet, so it
 * is gone before the hidden file is renamed or removed. Errors after the limit check are wrapped
 * with the folder and file name; a limit error is returned as it came.
 */
#include "xlsx_writer.h"

#include "platform/workbook/sheet_font.h"
#include "platform/workbook/sheet_limits.h"
#include "platform/workbook/xlsx_workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace kp::workbook {
namespace {

bool Is_Written(const Cell& cell) { return cell != Cell{}; }

Status Write_Sheet(const Sheet& sheet, const QString& path) {
    auto book = XlsxWorkbook::Create(path, sheet.name);
    if (!book) return book.error();
    book->Set_Row_Height(kRowHeight);
    if (Status set = book->Set_Print(sheet.print); !set) return set;
    // A width of 0 is not passed on, so that column keeps the width the workbook already gives it.
    for (std::size_t c = 0; c < sheet.column_widths.size(); ++c)
        if (sheet.column_widths[c] != 0)
            if (Status set =
                    book->Set_Column_Width(static_cast<std::uint16_t>(c), sheet.column_widths[c]);
                !set)
                return set;
    for (const biff::CellRange& range : sheet.merged)
        if (Status merged = book->Merge(range); !merged) return merged;
    CellRow room;
    for (std::size_t r = 0; r < sheet.Row_Count(); ++r) {
        const CellRow& cells = sheet.Row(r, room);
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (Is_Written(cells[c]))
                if (Status written = book->Write_Cell(static_cast<std::uint32_t>(r),
                                                      static_cast<std::uint16_t>(c), cells[c]);
                    !written)
                    return written;
    }
    // Closing can fail too, so its result is the result of the whole write.
    return book->Close();
}

// The file the library writes before it is whole, beside the workbook and hidden; removed
// unless it became the workbook.
class PartialFile {
public:
    // For report.xlsx the name is ".report.xlsx." and 12 hexadecimal digits of a new UUID, so two
    // saves at once do not share a file. The target's own folder is used because a rename cannot
    // cross file systems.
    explicit PartialFile(const QFileInfo& target)
        : path_(target.absoluteDir().filePath(
              QStringLiteral(".") + target.fileName() + QLatin1Char('.') +
              QUuid::createUuid().toString(QUuid::Id128).left(12))) {}
    ~PartialFile() {
        if (!path_.isEmpty()) QFile::remove(path_);
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const QString& Path() const { return path_; }
    // Replaces the target with the file in one step.
    std::error_code Rename_To(const QFileInfo& target) {
        std::error_code error;
        std::filesystem::rename(QFileInfo(path_).filesystemAbsoluteFilePath(),
                                target.filesystemAbsoluteFilePath(), error);
        // An empty path tells the destructor that nothing is left to remove; after a failed rename
        // the path stays and the file is deleted.
        if (!error) path_.clear();
        return error;
    }

private:
    QString path_;
};

}  // namespace

Status Save_Xlsx_Workbook(const Sheet& sheet, const QString& path) {
    if (Status limits = Check_Sheet_Limits(
            sheet, SheetLimits{xlsx::kMaxRows, xlsx::kMaxColumns, xlsx::kMaxTextLength,
                               QStringLiteral("Excel (.xlsx)")});
        !limits)
        return limits;
    const QFileInfo target(path);
    const auto failed = [&](const QString& why) {
        return Error{
            ErrorCode::FileFailed,
            QStringLiteral("無法在資料夾 %1 寫入活頁簿 %2：%3")
                .arg(QDir::toNativeSeparators(target.absolutePath()), target.fileName(), why)};
    };
    PartialFile partial(target);
    if (Status written = Write_Sheet(sheet, partial.Path()); !written)
        return failed(written.error().message);
    if (const std::error_code error = partial.Rename_To(target))
        return failed(QString::fromStdString(error.message()));
    return {};
}

}  // namespace kp::workbook
