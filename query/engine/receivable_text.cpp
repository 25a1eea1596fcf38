#include "receivable_text.h"

namespace kp::query {

QStringList Receivable_Text_Lines(const ReceivableTable& table, const QString& month_text) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(table.students.size()) + 2);
    lines << month_text + QStringLiteral(" 班級費用明細查詢");

    QStringList headings{QStringLiteral("班級編號"), QStringLiteral("班級名稱"),
                         QStringLiteral("學生編號"), QStringLiteral("學生姓名"),
                         QStringLiteral("應收"),     QStringLiteral("實收"),
                         QStringLiteral("欠繳")};
    for (const FeeKind& kind : table.kinds) headings << kind.description;
    lines << headings.join(QLatin1Char('\t'));

    const QChar tab(QLatin1Char('\t'));
    for (std::size_t n = 0; n < table.students.size(); ++n) {
        QString line;
        for (const QString& column : table.students[n]) line += column + tab;
        if (n < table.amounts.size())
            for (const QString& cell : table.amounts[n]) line += cell + tab;
        lines << line;
    }
    return lines;
}

}  // namespace kp::query
