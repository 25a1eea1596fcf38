#include "rtf_document.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kp::help {
namespace {

// A4 with 2 cm margins: 11906 x 16838 twips, text width 9638.
constexpr int kTextWidth = 9638;
constexpr int kMinColumn = 1200;

// Expects a line that starts with "|". "| a | b |" loses its outer bars and splits into "a" and
// "b"; leaving the closing bar would add an empty third cell.
QStringList Table_Cells(const QString& line) {
    QString inner = line.trimmed();
    inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char('|'))) inner.chop(1);
    QStringList cells = inner.split(QLatin1Char('|'));
    for (QString& cell : cells) cell = cell.trimmed();
    return cells;
}

// Display width of a text: a CJK character is about twice a Latin one.
int Text_Width(const QString& text) {
    int width = 0;
    for (const QChar c : text) width += c.unicode() < 0x2E80 ? 1 : 2;
    return width;
}

// Column widths in twips, shared out by the widest cell of each column (square-rooted, so that
// one long description does not squeeze the names to nothing).
std::vector<int> Column_Widths(const std::vector<QStringList>& rows) {
    std::size_t columns = 0;
    for (const QStringList& row : rows) columns = std::max<std::size_t>(columns, row.size());
    // Starting at 1 keeps an empty column's weight, and so the divisor below, above zero.
    std::vector<double> weight(columns, 1.0);
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            weight[i] = std::max(weight[i], static_cast<double>(Text_Width(row[i])));
    double total = 0;
    // Widest cells of 4 and 100 give roots 2 and 10, hence 1606 and 8031 twips; unrooted, the
    // first would get only 370.
    for (double& w : weight) total += (w = std::sqrt(w));
    std::vector<int> widths(columns);
    int used = 0;
    for (std::size_t i = 0; i < columns; ++i) {
        widths[i] = std::max(kMinColumn, static_cast<int>(kTextWidth * weight[i] / total));
        used += widths[i];
    }
    // Raising narrow columns to the minimum can overrun the text width; the last column gives up
    // the excess, but keeps kMinColumn.
    if (used > kTextWidth)
        widths.back() = std::max(kMinColumn, widths.back() - (used - kTextWidth));
    return widths;
}

QByteArray Table_Rtf(const std::vector<QStringList>& rows) {
    const std::vector<int> widths = Column_Widths(rows);
    QByteArray out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += "\\trowd\\trgaph70\\trleft0";
        if (r == 0) out += "\\trhdr";
        int right = 0;
        for (int w : widths) {
            // \cellx takes the cell's right edge measured from the row's start, not its width, so
            // the widths are summed.
            right += w;
            out +=
                "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                QByteArray::number(right);
        }
        out += "\n";
        for (std::size_t c = 0; c < widths.size(); ++c) {
            // A short row is filled with empty cells, so that each \cellx has its \cell.
            const QString cell =
                c < static_cast<std::size_t>(rows[r].size()) ? rows[r][c] : QString();
            out += "\\pard\\intbl\\sa40\\f0\\fs20";
            if (r == 0) out += "\\b";
            // The space ends the control word; without it a cell "5" would turn \fs20 into \fs205.
            out += " " + Rtf_Escape(cell);
            if (r == 0) out += "\\b0";
            out += "\\cell\n";
        }
        out += "\\row\n";
    }
    out += "\\pard\\sa120\\par\n";
    return out;
}

QByteArray Paragraph_Rtf(const QString& line) {
    // "## " cannot match here, as its second character is not a space.
    if (line.startsWith(QLatin1String("# ")))
        return "\\pard\\qc\\sb120\\sa240\\keepn\\f0\\fs36\\b " + Rtf_Escape(line.mid(2)) +
               "\\b0\\par\n";
    if (line.startsWith(QLatin1String("## ")))
        return "\\pard\\sb240\\sa120\\keepn\\f0\\fs28\\b " + Rtf_Escape(line.mid(3)) +
               "\\b0\\par\n";
    if (line.startsWith(QLatin1String("- ")))
        return "\\pard\\fi-360\\li720\\sa60\\f0\\fs22 \\bullet\\tab " + Rtf_Escape(line.mid(2)) +
               "\\par\n";
    return "\\pard\\sa120\\f0\\fs22 " + Rtf_Escape(line) + "\\par\n";
}

}  // namespace

QByteArray Rtf_Escape(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(static_cast<std::int16_t>(u)) + '?';
        }
    }
    return out;
}

QByteArray Rtf_From_Source(const QString& source) {
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg950\\deff0\\uc1\n"
        "{\\fonttbl{\\f0\\fnil\\fcharset136 PMingLiU;}}\n"
        "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n";
    std::vector<QStringList> table;
    for (const QString& raw : source.split(QLatin1Char('\n'))) {
        // Trimming also drops the "\r" of a CRLF line end.
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('|'))) {
            table.push_back(Table_Cells(line));
            continue;
        }
        // Blank lines come here too, so one between two tables keeps them apart.
        if (!table.empty()) {
            out += Table_Rtf(table);
            table.clear();
        }
        if (!line.isEmpty()) out += Paragraph_Rtf(line);
    }
    // A source that ends in a table has no later line to flush it.
    if (!table.empty()) out += Table_Rtf(table);
    out += "}\n";
    return out;
}

}  // namespace kp::help
