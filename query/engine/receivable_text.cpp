#include "receivable_text.h"

#include "platform/core/codepage.h"
#include "shared/base/amounts.h"
#include "shared/base/text_files.h"

#include <algorithm>

namespace kp::query {

// A line break inside a name would end the line there and shift the rest of the student's
// row, amounts included, under other headings, and a tab would shift the columns after it:
// line-break pairs go as in the notices' names, any other line break or tab becomes a blank.
bool Is_One_Field(QStringView text) {
    const auto breaks = [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\t'; };
    return std::none_of(text.cbegin(), text.cend(), breaks);
}

QString One_Field(QString text) {
    if (Is_One_Field(text)) return text;  // nearly every field
    text.remove(QStringLiteral("\r\n"));
    for (const QChar c : {QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('\t')})
        text.replace(c, QLatin1Char(' '));
    return text;
}

qsizetype Receivable_Text_Line_Count(const ReceivableTable& table) {
    return static_cast<qsizetype>(table.students.Count()) + 2;
}

QString Receivable_Text_Line(const ReceivableTable& table, const QString& month_text, qsizetype i) {
    if (i == 0) return month_text + QStringLiteral(" 班級費用明細查詢");
    const QChar tab(QLatin1Char('\t'));
    if (i == 1) {
        QStringList headings{QStringLiteral("班級編號"), QStringLiteral("班級名稱"),
                             QStringLiteral("學生編號"), QStringLiteral("學生姓名"),
                             QStringLiteral("應收"),     QStringLiteral("實收"),
                             QStringLiteral("欠繳")};
        for (const FeeKind& kind : table.kinds) headings << One_Field(kind.description);
        return headings.join(tab);
    }
    const auto n = static_cast<std::size_t>(i - 2);
    QString line;
    line.reserve(128 + 12 * qsizetype(table.amounts.Kinds()));
    for (int c = kClassNo; c < kReceivable; ++c)
        line.append(One_Field(table.students.Text(n, c).toString())).append(tab);
    for (int c = kReceivable; c < kStudentColumns; ++c)
        line.append(Format_Amount(table.students.Amount(n, c))).append(tab);
    if (n < table.amounts.Students())
        for (std::size_t m = 0; m < table.amounts.Kinds(); ++m)
            line.append(table.amounts.Text(n, m)).append(tab);
    return line;
}

QStringList Receivable_Text_Lines(const ReceivableTable& table, const QString& month_text) {
    QStringList lines;
    const qsizetype count = Receivable_Text_Line_Count(table);
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i) lines << Receivable_Text_Line(table, month_text, i);
    return lines;
}

namespace {

// The bytes of student row n's line, as Receivable_Text_Line gives it in code page 950: each
// field on its own, as a field never joins its neighbours across the tab between them.
void Append_Student_Line(QByteArray& bytes, const ReceivableTable& table, std::size_t n,
                         codepage::Cp950Codec& codec) {
    const StudentList& students = table.students;
    for (int c = kClassNo; c < kReceivable; ++c) {
        const QStringView text = students.Text(n, c);
        if (Is_One_Field(text))
            codec.Append(bytes, text);
        else
            codec.Append(bytes, One_Field(text.toString()));
        bytes += '\t';
    }
    // The amounts, ASCII without breaks: room for the longest, cut to what they take.
    const std::size_t kinds = n < table.amounts.Students() ? table.amounts.Kinds() : 0;
    const qsizetype start = bytes.size();
    bytes.resize(start + static_cast<qsizetype>((kStudentColumns - kReceivable + kinds) *
                                                (kAmountTextMax + 1)));
    char* out = bytes.data() + start;
    for (int c = kReceivable; c < kStudentColumns; ++c) {
        out = Put_Amount_Text(out, students.Amount(n, c));
        *out++ = '\t';
    }
    for (std::size_t m = 0; m < kinds; ++m) {
        out = Put_Amount_Text(out, table.amounts.At(n, m));
        *out++ = '\t';
    }
    bytes.resize(out - bytes.constData());
}

}  // namespace

Status Write_Receivable_Text(const QString& path, const ReceivableTable& table,
                             const QString& month_text) {
    codepage::Cp950Codec codec;
    const auto line = [&](qsizetype i, QByteArray& bytes) {
        if (i < 2)
            codec.Append(bytes, Receivable_Text_Line(table, month_text, i));
        else
            Append_Student_Line(bytes, table, static_cast<std::size_t>(i - 2), codec);
    };
    return Write_Text_Bytes(path, Receivable_Text_Line_Count(table), line);
}

}  // namespace kp::query
