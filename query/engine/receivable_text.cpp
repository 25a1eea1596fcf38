#include "receivable_text.h"

namespace kp::query {
namespace {

// A field of one line of the file. A line break inside a name would end the line there and
// shift the rest of the student's row, amounts included, under other headings, and a tab
// would shift the columns after it: line-break pairs go as in the notices' names, any other
// line break or tab becomes a blank.
QString One_Field(QString text) {
    text.remove(QStringLiteral("\r\n"));
    for (const QChar c : {QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('\t')})
        text.replace(c, QLatin1Char(' '));
    return text;
}

}  // namespace

QStringList Receivable_Text_Lines(const ReceivableTable& table, const QString& month_text) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(table.students.size()) + 2);
    lines << month_text + QStringLiteral(" 班級費用明細查詢");

    QStringList headings{QStringLiteral("班級編號"), QStringLiteral("班級名稱"),
                         QStringLiteral("學生編號"), QStringLiteral("學生姓名"),
                         QStringLiteral("應收"),     QStringLiteral("實收"),
                         QStringLiteral("欠繳")};
    for (const FeeKind& kind : table.kinds) headings << One_Field(kind.description);
    lines << headings.join(QLatin1Char('\t'));

    const QChar tab(QLatin1Char('\t'));
    for (std::size_t n = 0; n < table.students.size(); ++n) {
        QString line;
        for (const QString& column : table.students[n]) line += One_Field(column) + tab;
        if (n < table.amounts.size())
            for (const QString& cell : table.amounts[n]) line += cell + tab;
        lines << line;
    }
    return lines;
}

}  // namespace kp::query
