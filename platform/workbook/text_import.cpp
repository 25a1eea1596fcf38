#include "text_import.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace kp::workbook {

namespace {

bool Is_Digit(QChar c) { return c >= u'0' && c <= u'9'; }

qsizetype Digits_From(QStringView text, qsizetype i) {
    const qsizetype start = i;
    while (i < text.size() && Is_Digit(text[i])) ++i;
    return i - start;
}

// Digits grouped by three with commas after one to three leading digits: "1,500", "12,000,000".
bool Is_Grouped(QStringView digits) {
    const qsizetype lead = Digits_From(digits, 0);
    if (lead < 1 || lead > 3 || lead == digits.size()) return false;
    for (qsizetype i = lead; i < digits.size(); i += 4)
        if (digits[i] != u',' || Digits_From(digits, i + 1) != 3) return false;
    return true;
}

// Plain digits with an optional fraction, or a fraction alone: "1500", "12.", "12.5", ".5".
bool Is_Plain(QStringView digits) {
    const qsizetype whole = Digits_From(digits, 0);
    if (whole == digits.size()) return whole > 0;
    if (digits[whole] != u'.') return false;
    const qsizetype fraction = Digits_From(digits, whole + 1);
    return whole + 1 + fraction == digits.size() && whole + fraction > 0;
}

// The value of the digits (commas skipped, at most one point), as the nearest double.
double Value_Of(QStringView digits, bool negative) {
    // Up to fifteen digits without a point, the form of every amount, are exact as they add up.
    std::int64_t whole = 0;
    int count = 0;
    for (const QChar c : digits) {
        if (c == u',') continue;
        if (c == u'.' || ++count > 15) break;
        whole = whole * 10 + (c.unicode() - u'0');
    }
    if (count <= 15 && !digits.contains(u'.')) {
        const auto value = static_cast<double>(whole);
        return negative ? -value : value;  // "-0" is minus zero, as below
    }
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(digits.size()));
    for (const QChar c : digits)
        if (c != u',') ascii.push_back(static_cast<char>(c.unicode()));
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
    return negative ? -value : value;
}

}  // namespace

Cell Import_General_Field(const QString& field) {
    Cell cell;
    if (field.isEmpty()) return cell;
    QStringView digits = QStringView(field).trimmed();
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+')) digits = digits.sliced(1);
    const bool is_grouped = Is_Grouped(digits);
    if (is_grouped || Is_Plain(digits)) {
        cell.type = CellType::Number;
        cell.number = Value_Of(digits, negative);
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
