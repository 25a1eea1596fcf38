#include "text_import.h"

#include <QRegularExpression>

namespace kp::workbook {

Cell Import_General_Field(const QString& field) {
    Cell cell;
    if (field.isEmpty()) return cell;
    // Digits grouped by three with commas, or plain digits with an optional fraction.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+$"));
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString trimmed = field.trimmed();
    const bool is_grouped = grouped.match(trimmed).hasMatch();
    if (is_grouped || plain.match(trimmed).hasMatch()) {
        cell.type = CellType::Number;
        cell.number = QString(trimmed).remove(QLatin1Char(',')).toDouble();
        cell.format = is_grouped ? NumberFormat::Thousands : NumberFormat::General;
        return cell;
    }
    cell.type = CellType::Text;
    cell.text = field;
    return cell;
}

Sheet Import_Tab_Text(const QStringList& lines, const std::set<int>& text_columns,
                      const QString& sheet_name) {
    Sheet sheet;
    sheet.name = sheet_name;
    sheet.rows.reserve(lines.size());
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        std::vector<Cell> cells;
        cells.reserve(fields.size());
        for (qsizetype c = 0; c < fields.size(); ++c) {
            const QString& field = fields[c];
            if (!text_columns.contains(static_cast<int>(c))) {
                cells.push_back(Import_General_Field(field));
                continue;
            }
            Cell cell;
            if (!field.isEmpty()) {
                cell.type = CellType::Text;
                cell.text = field;
                cell.format = NumberFormat::Text;
            }
            cells.push_back(std::move(cell));
        }
        // A line's trailing tab leaves an empty field that is no cell.
        while (!cells.empty() && cells.back() == Cell{}) cells.pop_back();
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

}  // namespace kp::workbook
